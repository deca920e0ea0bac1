#pragma once

namespace storage {

// The system calls a file replacement makes, each a point where the disk
// can refuse it.
enum class WriteStep {
    // A temporary beside the file, written and flushed.
    CreateTemporary,
    // What the temporary takes of the file: its owner and group, its mode,
    // its attribute flags and extended attributes; all but the mode only
    // where the temporary's differ.
    SetTemporaryOwner,
    SetTemporaryMode,
    CopyFlags,
    CopyAttributes,
    WriteTemporary,
    FlushTemporary,
    // Put where no file was, or renamed over the file; then the folder
    // flushed.
    PlaceNewFile,
    RenameTemporary,
    FlushDirectory,
    // The file rewritten in place.
    GrowFile,
    WriteChange,
    TruncateFile,
    FlushFile,
};

// Asked before each step: 0 lets it proceed; an error number makes the
// system call fail with that errno instead. A failed write fails half way,
// the first half of its bytes written, as on a disk that fills up during it.
using WriteFaultHook = int (*)(WriteStep step);

// For the tests that make each step fail in turn; the game sets none, and
// with none (null) the writes ask nothing.
void setWriteFaultHook(WriteFaultHook hook);

}  // namespace storage
