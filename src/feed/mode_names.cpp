/*
 * One switch ties each mark to a string literal, so the returned pointer needs no freeing.
 */
#include "feed/mode_names.h"

const char* mode_of_character(char mark) {
    switch (mark) {
    case '~': return "FT8";
    case '+': return "FT4";
    case '#': return "JT65";
    case '@': return "JT9";
    case '$': return "JT4";
    case ':': return "Q65";
    case '`': return "FST4";
    case '&': return "MSK144";
    default: return nullptr;
    }
}
