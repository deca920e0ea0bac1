#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into corpus/<target>/.

The files are committed; run this again after changing a seed here. The
profile_reader seeds are whole options files and double as a set of
hand-edited and damaged Options.ini files.
"""
import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"

FIRST_START = (b"[Options]\r\nname1=Player1\r\nname2=Player2\r\n"
               b"speedball=5\r\nspeed=5\r\nscore=5\r\n")
IGROK_1251 = b"\xC8\xE3\xF0\xEE\xEA"             # "Игрок" in Windows-1251
IGROK_UTF8 = "Игрок".encode()
BOM = b"\xEF\xBB\xBF"
# FIRST_START with Cyrillic names as a Windows editor saves it as "Unicode",
# and in big-endian order.
UTF16_NAMES = ("[Options]\r\nname1=Игрок\r\nname2=Пётр\r\nspeedball=5\r\nspeed=5\r\nscore=5\r\n")
UTF16LE = b"\xFF\xFE" + UTF16_NAMES.encode("utf-16-le")
UTF16BE = b"\xFE\xFF" + UTF16_NAMES.encode("utf-16-be")


def options(*lines, end=b"\r\n", last_end=True):
    text = end.join(lines)
    return text + end if last_end else text


READER = {
    "first_start.ini": FIRST_START,
    "empty.ini": b"",
    "keys_missing.ini": options(b"[Options]", b"name1=Player1", b"score=5"),
    "names_only.ini": options(b"[Options]", b"name1=Ann", b"name2=Bob"),
    "keys_reordered.ini": options(b"[Options]", b"score=3", b"speed=7", b"name2=Bob",
                                  b"speedball=2", b"name1=Ann"),
    "sections_duplicated.ini": options(b"[Options]", b"name1=First", b"[Other]", b"speed=1",
                                       b"[options]", b"name1=Second", b"speedball=9"),
    "keys_duplicated.ini": options(b"[Options]", b"speed=3", b"SPEED=4", b"speed=5", b"score=1",
                                   b"score=2"),
    "other_case.ini": options(b"[OPTIONS]", b"NAME1=Ann", b"Name2=Bob", b"SpeedBall=6",
                              b"SPEED=2", b"sCoRe=9"),
    "quotes.ini": options(b"[Options]", b'name1="Ann"', b"name2='Bob'", b'speedball="5',
                          b"speed='7\"", b"score=' 8 '", b'name3=""'),
    "comments.ini": options(b"; written by hand", b"[Options]", b";name1=Hidden",
                            b"name1=Shown", b"# name2=NotAComment", b"no equals sign here",
                            b"speedball=5 ; not a comment", b"speed=5", b"score=5"),
    "blanks_around.ini": options(b"  [ Options ]  ", b"  name1  =  Ann Lee  ",
                                 b"\tname2\t=\tBob\t", b"speedball =\x0b5\x0c", b"speed= 5",
                                 b"score =5 "),
    "empty_values.ini": options(b"[Options]", b"name1=", b"name2=   ", b"speedball=",
                                b"speed=5", b"score="),
    "cr_only.ini": options(b"[Options]", b"name1=Ann", b"speedball=5", b"score=5", end=b"\r"),
    "lf_only.ini": options(b"[Options]", b"name1=Ann", b"speedball=5", b"score=5", end=b"\n"),
    "cr_cr_lf.ini": options(b"[Options]", b"name1=Ann\r", b"speed=5\r\r"),
    "bom.ini": BOM + FIRST_START,
    "bom_only.ini": BOM,
    "utf16le_names.ini": UTF16LE,
    "utf16be_names.ini": UTF16BE,
    "utf16le_odd_length.ini": UTF16LE + b"\x00",
    "utf16le_lone_surrogate.ini": b"\xFF\xFE" + "[Options]\r\nname1=".encode("utf-16-le") + b"\x00\xD8A\x00",
    "no_line_end.ini": options(b"[Options]", b"name1=Player1", b"score=5", last_end=False),
    "header_only.ini": b"[Options]",
    "nul_bytes.ini": options(b"[Options]", b"name1=Pl\x00ayer", b"name2=\x00", b"spe\x00ed=5",
                             b"\x00[Other]", b"score=5\x00"),
    "windows_1251_names.ini": options(b"[Options]", b"name1=" + IGROK_1251,
                                      b"name2=\xCF\xE5\xF2\xFF", b"speedball=5"),
    "utf8_names.ini": options(b"[Options]", b"name1=" + IGROK_UTF8, b"name2=\xD0\x9F\xD0",
                              b"speed=5"),
    "bad_utf8.ini": options(b"[Options]", b"name1=\xC0\xAF", b"name2=\xED\xA0\x80",
                            b"speedball=\xF4\x90\x80\x80", b"score=\x98"),
    "long_ascii_value.ini": options(b"[Options]", b"name1=" + b"n" * 3000, b"score=5"),
    "long_1251_value.ini": options(b"[Options]", b"name1=" + IGROK_1251 * 600, b"score=5"),
    "long_utf8_value.ini": options(b"[Options]", b"name1=a" + IGROK_UTF8 * 210, b"score=5"),
    "long_quoted_value.ini": options(b"[Options]", b'name2="' + b"q" * 2100 + b'"'),
    "hex_numbers.ini": options(b"[Options]", b"speedball= $FF", b"speed=0x7FFFFFFF",
                               b"score=-2147483648"),
    "narrowed_numbers.ini": options(b"[Options]", b"speedball=263", b"speed=-250", b"score=128"),
    "bad_numbers.ini": options(b"[Options]", b"speedball=abc", b"speed=+", b"score=0x"),
    "signed_and_spaced.ini": options(b"[Options]", b"speedball=+7", b"speed=   -0",
                                     b"score=X0A"),
    "keys_before_section.ini": options(b"name1=Nobody", b"speed=1", b"[Options]", b"speed=2"),
    "header_unclosed.ini": options(b"[Options", b"name1=Ann", b"[Other]junk", b"score=4"),
    "many_sections.ini": options(*[b"[S%d]\r\nk%d=v%d" % (i, i, i) for i in range(20)],
                                 b"[Options]", b"score=6"),
}

WRITER_SEPARATOR = b"\\|"


def write(section, key, value, file):
    escape = lambda text: text.replace(b"\\", b"\\\\")
    return WRITER_SEPARATOR.join([escape(section), escape(key), escape(value), file])


WRITER = {
    "replace_value.write": write(b"Options", b"name1", b"Ann", FIRST_START),
    "replace_in_other_case.write": write(b"OPTIONS", b"NAME2", b"Bob", FIRST_START),
    "insert_missing_key.write": write(b"Options", b"speed", b"7",
                                      options(b"[Options]", b"name1=Ann", b"", b"; next",
                                              b"[Other]", b"x=1")),
    "into_empty_file.write": write(b"Options", b"name1", b"Player1", b""),
    "new_section.write": write(b"Options", b"score", b"5", options(b"[Other]", b"x=1")),
    "no_line_end.write": write(b"Options", b"score", b"5",
                               options(b"[Options]", b"name1=Ann", last_end=False)),
    "cr_only.write": write(b"Options", b"speed", b"9", options(b"[Options]", b"name1=Ann", end=b"\r")),
    "lf_only.write": write(b"Options", b"name1", b"Ann", options(b"[Options]", b"name1=Bob", end=b"\n")),
    "bom_only.write": write(b"Options", b"name1", b"Ann", BOM),
    "bom.write": write(b"Options", b"speed", b"3", BOM + options(b"[Options]", b"name1=Ann")),
    "utf16le.write": write(b"Options", b"name1", IGROK_UTF8, UTF16LE),
    "utf16be_new_key.write": write(b"Options", b"colour", b"red", UTF16BE),
    "nul_in_value.write": write(b"Options", b"name1", b"Pl\x00ayer", FIRST_START),
    "value_with_line_breaks.write": write(b"Options", b"name1", b"two\r\nlines\n", FIRST_START),
    "quoted_value.write": write(b"Options", b"name2", b'"Bob"', FIRST_START),
    "blanks_around_value.write": write(b"Options", b"name1", b"  Ann  \t", FIRST_START),
    "empty_value.write": write(b"Options", b"name2", b"", FIRST_START),
    "long_value.write": write(b"Options", b"name1", b"v" * 2100, FIRST_START),
    "windows_1251_value.write": write(b"Options", b"name1", IGROK_1251, FIRST_START),
    "utf8_value.write": write(b"Options", b"name1", IGROK_UTF8, FIRST_START),
    "duplicates.write": write(b"Options", b"speed", b"1",
                              options(b"[Options]", b"speed=3", b"speed=4", b"[options]", b"speed=5")),
    "same_line_before_section.write": write(b"Options", b"name1", b"x",
                                            options(b"name1=x", b"[Options]")),
    "odd_names.write": write(b"Opt]ions", b"na\\me=1", b"v", FIRST_START),
    "empty_names.write": write(b"", b"", b"x", options(b"[]", b"=y")),
    "blanks_after_equals.write": write(b"Options", b"score", b"7",
                                       options(b"[Options]", b"  score  =  \t3  ")),
}

CONVERT = {
    name: text for name, text in [
        ("five", b"5"), ("zero", b"0"), ("minus_three", b"-3"), ("eleven", b"11"),
        ("byte_128", b"128"), ("byte_256", b"256"), ("byte_263", b"263"), ("byte_265", b"265"),
        ("minus_250", b"-250"), ("dollar_ff_spaced", b" $FF"), ("int_max_hex", b"0x7FFFFFFF"),
        ("int_min_hex", b"0X80000000"), ("all_ones_hex", b"$FFFFFFFF"),
        ("hex_too_long", b"$100000000"), ("x_lower", b"x1f"), ("x_upper", b"XaB"),
        ("int_min", b"-2147483648"), ("int_max", b"2147483647"), ("past_int_max", b"2147483648"),
        ("past_int_min", b"-2147483649"), ("letters", b"abc"), ("empty", b""), ("spaces", b"   "),
        ("plus_five", b"+5"), ("sign_only", b"-"), ("hex_prefix_only", b"0x"),
        ("trailing_space", b"5 "), ("leading_tab", b"\t5"), ("minus_zero", b" -0"),
        ("leading_zeros", b"00000000000000000000012"), ("signed_hex", b"x-1"),
        ("two_signs", b"+-1"), ("exponent", b"1e3"), ("windows_1251", IGROK_1251),
        ("nul_inside", b"5\x00"), ("quoted", b'"5"'), ("line_break", b"5\r\n6"),
    ]
}


def write_corpus(target, seeds, suffix=""):
    folder = CORPUS / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name, content in seeds.items():
        (folder / (name + suffix)).write_bytes(content)


write_corpus("profile_reader", READER)
write_corpus("profile_writer", WRITER)
write_corpus("convert", CONVERT, ".txt")
