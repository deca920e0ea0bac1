/*
 * Copies a message and closes it by its last byte.
 */
#include "vocabulary/errors.h"

namespace vocabulary {

std::string withFullStop(std::string_view message)
{
    std::string text(message);
    // Unsigned, so a last byte of 0x80 or more counts as greater; '!' (33) stays bare.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

}  // namespace vocabulary
