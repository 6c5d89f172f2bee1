// document/: the bulletin, its line count, its .BUL file and Load.
//
// The bulletin as a plain text file: one line of the file per bulletin line,
// each ended by CR LF, nothing else.
#pragma once

#include <functional>
#include <string>

#include "document/bulletin.h"
#include "os/file_io.h"

namespace document {

// The bytes of a .BUL file: lines 1 to BulletinLineCount, each followed by
// CR LF, trailing blanks and empty lines inside that range included.
std::string BulletinFileBytes(const Bulletin& bulletin);

// Writes base_name + ".BUL" (the extension appended whatever the name holds).
// Throws os::FileError; an earlier file of that name is then left as it was.
void WriteBulletinFile(const std::string& base_name, const Bulletin& bulletin);

// Reads any text file into lines 1, 2, ... of the bulletin: a line ends at CR
// (an LF right after it belongs to the line end, a lone LF is an ordinary
// character), 0x1A ends the text, bytes past the 61st of a line are skipped,
// at most 100 lines are read, and lines below the last one read keep what
// they held. Reads in constant memory whatever the file's size. Throws
// os::FileError; the bulletin is then left untouched. Returns the number of
// lines read: the lines of the bulletin that the file holds. `between_buffers`,
// when given, is called before each buffer of the file is read; what it
// throws ends the read, the bulletin untouched.
int ReadBulletinFile(const std::string& file_name, Bulletin& bulletin,
                     std::function<void()> between_buffers = {});

// The reading rules above applied to an open file, up to the end of its text.
// Throws os::FileError; the bulletin is then left untouched.
int ReadBulletinText(os::InputFile& file, Bulletin& bulletin);

}  // namespace document
