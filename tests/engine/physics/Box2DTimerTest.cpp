#include <box2d/box2d.h>
#include <gtest/gtest.h>

// Box2D's profiling timer is replaced by a free one (engine/physics/Box2DTimer.cpp). Were the library's own bound
// again (a change in how the program links), its steps would pay for gettimeofday calls again, unseen; the profile
// tells, since a real timer makes a few hundred steps of a crowded world take measurable time.
TEST(Box2DTimer, StepsOfACrowdedWorldReadAZeroProfile) {
  b2World world(b2Vec2(0, -10));
  b2CircleShape circle;
  circle.m_radius = 0.5f;
  for (int i = 0; i < 200; ++i) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.position.Set(static_cast<float>(i % 20) * 0.6f, static_cast<float>(i / 20) * 0.6f);
    world.CreateBody(&d)->CreateFixture(&circle, 1);
  }
  float profiled = 0;
  for (int i = 0; i < 300; ++i) {
    world.Step(1.f / 60.f, 8, 3);
    profiled += world.GetProfile().step + world.GetProfile().solve + world.GetProfile().collide;
  }
  EXPECT_EQ(profiled, 0.f);
  EXPECT_GT(world.GetContactCount(), 0) << "the world stepped and its bodies met";
}
