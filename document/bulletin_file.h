// document/: the bulletin, its line count, its .BUL file and its header labels.
//
// The bulletin as a plain text file: one line of the file per bulletin line,
// each ended by CR LF, nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/bulletin.h"
#include "os/file_error.h"
#include "os/input_file.h"
#include "os/output_file.h"

namespace document {

// The bytes of a .BUL file: lines 1 to the last one that is not empty, each
// followed by CR LF, trailing blanks and empty lines between them included.
std::string BulletinFileBytes(const Bulletin& bulletin);
// The same bytes in `out`, which they replace; its memory is reused, so that
// one made often (before every wait for a key) takes none anew.
void BulletinFileBytes(const Bulletin& bulletin, std::string& out);

// Writes base_name + ".BUL" (the extension appended whatever the name holds).
// Throws os::FileError; an earlier file of that name is then left as it was.
// `while_waiting`: see os::OutputFile::SetWhileWaiting.
void WriteBulletinFile(const std::string& base_name, const Bulletin& bulletin,
                       const os::WaitObserver& while_waiting = {});

// What a read of a text file gave besides its lines.
struct BulletinRead {
  // The bytes of text that did not fit in 100 lines (below).
  std::uint64_t left_out = 0;
  // The characters of a UTF-8 text that code page 437 lacks, each read as
  // '?' (document/text_encoding.h); only those kept in the bulletin count.
  std::uint64_t replaced = 0;
};

// Reads any text file as the bulletin, which it replaces whole:
// - A text that is UTF-8 (document/text_encoding.h) is read as its
//   characters, each one byte of code page 437; any other text byte for
//   byte.
// - CR LF, LF alone and CR alone each end a line; 0x1A ends the text; the
//   end of the file ends the last line, and a line end as the file's last
//   bytes adds no empty line.
// - A line longer than 61 characters goes on in the lines that follow,
//   broken at SplitPoint, so that the editor's re-wrap gives it back whole.
// - A line ended by LF alone, as Linux editors and scripts write them, or
//   by CR alone, as old Mac editors and terminals' pastes do, that is not
//   empty, does not end in a space and is followed by a line that is not
//   empty, gets one space after it where it has room for it: its line end
//   stood between two words, which the re-wrap would otherwise join. Lines
//   ended by CR LF are read exactly as they stand.
// - What does not fit in 100 lines is left out; the lines below the last
//   one read are empty.
// Reads in constant memory whatever the file's size. The bytes left out are
// counted from the first that did not fit to the last that is not a line
// end: 0 when the whole text fitted. Throws os::FileError; the bulletin is
// then left untouched. `between_buffers`, when given, is called before each
// buffer of the file is read; what it throws ends the read, the bulletin
// untouched.
BulletinRead ReadBulletinFile(const std::string& file_name, Bulletin& bulletin,
                              std::function<void()> between_buffers = {});

// The reading rules above applied to an open file, up to the end of its
// text, read as UTF-8 when `utf8` says so and byte for byte otherwise.
// Throws os::FileError; the bulletin is then left untouched.
BulletinRead ReadBulletinText(os::InputFile& file, Bulletin& bulletin, bool utf8 = false);

}  // namespace document
