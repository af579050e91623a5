/*
 * Holds one Limits for the whole process, changeable through the returned reference.
 */
#include "platform/formats/Limits.h"

namespace formats {

Limits& defaultLimits()
{
    static Limits limits;
    return limits;
}

} // namespace formats
