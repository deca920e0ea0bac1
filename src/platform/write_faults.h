#pragma once

namespace platform {

// The system calls a file replacement makes, each a point where the disk
// can refuse it.
enum class WriteStep {
    // A file that did not exist: open, write, fsync, close.
    CreateFile,
    WriteNewFile,
    FlushNewFile,
    CloseNewFile,
    // A copy beside the file, renamed over it.
    CreateTemporary,
    SetTemporaryGroup,
    SetTemporaryMode,
    WriteTemporary,
    FlushTemporary,
    CloseTemporary,
    RenameTemporary,
    FlushDirectory,
    // The file rewritten in place.
    ReserveSpace,
    WriteTail,
    WriteOverlap,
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

}  // namespace platform
