#pragma once

#include <filesystem>

namespace zendral::core::detail {

// A process that ends between giving a text its hidden name and putting it in place (microseconds, but a
// run writes hundreds of files) leaves the hidden file behind; one that ends between the renames of a set
// leaves the set's note too. The first write of a process into a folder settles, under the folder's set
// lock, the sets that processes of this machine that have ended left there (see FileSetNote.h), then
// removes their hidden texts, but those of a note it cannot trust, which stay with it, and the lock file
// that a writer killed while it renamed left.
void removeLeftTexts(const std::filesystem::path& folder);

} // namespace zendral::core::detail
