#pragma once

namespace tamrel::test {

// Whether the platform says a screen reader is listening, as the desktop's accessibility bridge
// does once one starts: only then does Qt hand the views' accessibility events on.
bool readerListening();
void setReaderListening(bool listening);

} // namespace tamrel::test
