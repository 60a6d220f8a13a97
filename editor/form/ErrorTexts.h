#pragma once
// The messages of the song library and the platform layer in the user's language. Those layers
// know no Qt and keep their English texts for the command-line tools; the window recognises each
// message by its fixed shape and gives the translated text with the message's own file names,
// numbers and system error texts put back in. A message of no known shape is shown as it is.

#include <QString>
#include <string>

// The message as the user's language says it; the message itself where no translator knows it
// or its shape is not one of the known ones.
QString ErrorText(const std::string& message);
