/*
 * Maps a bool to one of two shared translated texts.
 */
#include "common/untTypes.h"

#include "common/CommonTexts.h"

QString BoolToYesNo(bool Value)
{
    return CommonText(Value ? CommonTexts::Yes : CommonTexts::No);
}
