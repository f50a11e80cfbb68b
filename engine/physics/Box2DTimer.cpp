// Box2D 2.4.1 times every step, and every island of every step, with b2Timer (a gettimeofday each) to fill
// b2World::GetProfile, and has no switch to turn that off. Nothing here reads the profile, so these definitions take
// the place of the library's timer: the library calls its timer through the dynamic linker, which binds the calls to
// the program's own definitions. The profile then reads zeros. PhysicsStats::stepSeconds times the step instead.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.f; }
