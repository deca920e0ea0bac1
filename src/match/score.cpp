/*
 * Turns a score label's text into a number and back, so a point takes "9" to "10".
 */
#include "match/score.h"

#include "match/wrap.h"
#include "platform/convert.h"

namespace match {

int32_t ScoreValue(const platform::TextControl& score)
{
    return platform::StrToInt(score.Caption());
}

void AddPoint(platform::TextControl& score)
{
    score.SetCaption(platform::IntToStr(Add(ScoreValue(score), 1)));
}

}  // namespace match
