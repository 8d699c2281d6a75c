// Includes the classic layer refuses, for classic_includes.cmake's own test.
#include <erfa.h>
#include <boost/numeric/odeint.hpp>
#include "classic/place/geocentric_place.h"
#include "precise/orbit.h"
#include "core/vector3.h"
#include "core/float_text.h"
