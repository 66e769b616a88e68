// SPDX-License-Identifier: GPL-3.0-or-later
// Making the Han-to-pinyin transliterator of mvstring::toPinyin() ahead of
// its first use.
#pragma once

namespace mvstring {

// Builds the transliterator toPinyin() needs for Han text on a thread of its
// own, once, so that the first such call does not wait the ~0.1 s it takes.
// Returns at once; a toPinyin() call meanwhile waits for that build.
void preparePinyin();

}  // namespace mvstring
