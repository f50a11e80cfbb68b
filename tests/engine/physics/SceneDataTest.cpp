#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using namespace physics_test;

using SceneData = PhysicsTest;

TEST_F(SceneData, BodiesAndCollidersAreBuiltFromTheirFields) {
  UseTestData();
  Scene* s = engine_->scenes().LoadScene("physics/Course");
  Node* ball = s->Find("PlayerBall");
  Rigidbody2D& rb = Body(ball);
  EXPECT_EQ(rb.mass, 2.f);
  EXPECT_TRUE(rb.fixedRotation);
  EXPECT_TRUE(Shape(ball).isTrigger());
  EXPECT_TRUE(Body(s->Find("Lift")).isKinematic());
  ball->AddComponent<TriggerLog>();

  rb.AddForce({0, 120});  // 2 kg: 60 units/s^2 for one step
  engine_->RunFrames(1);
  EXPECT_NEAR(rb.velocity().y, 1.f, 1e-5f);

  // The bar is 4 wide, shifted right by 1: from -1 to 3 at height 0 (the chunk's 10 minus its own 10).
  EXPECT_EQ(Physics2D::OverlapBox({2.8f, 0}, {0.1f, 0.1f}, 0, LayerBit(9)), &Shape(s->Find("Chunk/Bar")));
  EXPECT_EQ(Physics2D::OverlapBox({-1.2f, 0}, {0.1f, 0.1f}, 0, LayerBit(9)), nullptr);
  // The wedge's slanted side runs from (7, 10) to (5, 12).
  EXPECT_NE(Physics2D::OverlapBox({5.8f, 10.8f}, {0.1f, 0.1f}, 0, LayerBit(9)), nullptr);
  EXPECT_EQ(Physics2D::OverlapBox({6.2f, 11.2f}, {0.1f, 0.1f}, 0, LayerBit(9)), nullptr);

  rb.SetVelocity({0, 6});
  engine_->RunFrames(30);
  EXPECT_EQ(Log(ball).hits, std::vector<std::string>{"Bar|Obstacle|9|Chunk"});
}
