// Every chunk of every level builds the same bodies at the same places as the fixture in
// tests/data/race/chunk_bodies.txt, whatever shape its data takes (copies, obstacle prefabs, overrides).
// After a deliberate change of a chunk's design, rewrite the fixture with YORLA_UPDATE_FIXTURES=1 and review the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/ObstacleChunkList.h"
#include "game/race/ObstacleMovement.h"
#include "game/race/RaceFixture.h"

namespace {

const std::string kFixture = std::string(YORLA_TEST_DATA_DIR) + "/race/chunk_bodies.txt";

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
  std::string s = buf;
  return s == "-0.0000" ? "0.0000" : s;
}
std::string Pt(engine::Vec2 p) { return '(' + Num(p.x) + ", " + Num(p.y) + ')'; }

/// One line per collider: where it is in the chunk, what the node is made of, and the collider's shape in world space.
std::string Describe(const engine::Collider2D& c) {
  const engine::Node& n = c.node();
  std::ostringstream out;
  out << n.Path() << ": tag=" << n.tag << " layer=" << n.layer() << " components=";
  for (size_t i = 0; i < n.components().size(); ++i) {
    auto& comp = n.components()[i];
    out << (i ? "," : "") << comp->TypeName();
    if (auto* sr = dynamic_cast<const engine::SpriteRenderer*>(comp.get()))
      out << "(" << (sr->sprite ? sr->sprite->name() : "none") << ")";
  }
  const engine::Vec3 s = n.lossyScale();
  out << " | " << c.TypeName() << " trigger=" << c.isTrigger() << " rot=" << Num(n.rotation());
  if (auto* box = dynamic_cast<const engine::BoxCollider2D*>(&c)) {
    out << " center=" << Pt(n.TransformPoint(c.offset()))
        << " size=" << Pt({box->size().x * std::fabs(s.x), box->size().y * std::fabs(s.y)});
  } else if (auto* circle = dynamic_cast<const engine::CircleCollider2D*>(&c)) {
    out << " center=" << Pt(n.TransformPoint(c.offset()))
        << " radius=" << Num(circle->radius() * std::max(std::fabs(s.x), std::fabs(s.y)));
  } else if (auto* poly = dynamic_cast<const engine::PolygonCollider2D*>(&c)) {
    out << " points=";
    for (auto p : poly->points()) out << Pt(n.TransformPoint({p.x + c.offset().x, p.y + c.offset().y}));
  }
  if (auto* m = n.GetComponent<ObstacleMovement>()) {
    out << " | move scale=" << m->scaleSizeValue << "," << m->scaleChangeSpeedX << "," << m->scaleChangeSpeedY
        << " spin=" << m->rotationSpeed << " side=" << m->angleForSideMove << "," << m->sideMoveDistance << ","
        << m->sideMoveSpeed << " upDown=" << m->angleForUpDownMove << "," << m->upDownMoveDistance << ","
        << m->upDownMoveSpeed;
  }
  return out.str();
}

/// The fixture's lines grouped by chunk (the first name of each line's path).
std::map<std::string, std::vector<std::string>> ReadFixture() {
  std::map<std::string, std::vector<std::string>> byChunk;
  std::ifstream in(kFixture);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) byChunk[line.substr(0, line.find('/'))].push_back(line);
  return byChunk;
}

}  // namespace

class ChunkBodiesTest : public RaceTest {};

TEST_F(ChunkBodiesTest, EveryChunkBuildsTheBodiesOfTheFixture) {
  std::map<std::string, std::vector<std::string>> built;
  for (int level = 0; level < 4; ++level) {
    auto* list = engine::AssetDatabase::Instance().Load<ObstacleChunkList>("race/chunks/level" + std::to_string(level));
    ASSERT_FALSE(list->obstacleList.empty()) << "level " << level;
    for (auto* prefab : list->obstacleList) {
      // Placed as the course places a chunk; the chunk's own root sits at the origin so the fixture reads in
      // chunk coordinates.
      engine::Node* chunk = engine::Instantiate(prefab, {0, 0, 0}, 0, nullptr);
      auto& lines = built[chunk->name];
      ASSERT_TRUE(lines.empty()) << chunk->name << " is listed twice";
      for (auto* c : chunk->GetComponentsInChildren<engine::Collider2D>(true)) lines.push_back(Describe(*c));
      EXPECT_FALSE(lines.empty()) << chunk->name << " has no bodies";
    }
  }

  if (std::getenv("YORLA_UPDATE_FIXTURES")) {
    std::ofstream out(kFixture);
    for (auto& [name, lines] : built)
      for (auto& l : lines) out << l << "\n";
    GTEST_SKIP() << "wrote " << kFixture;
  }

  auto expected = ReadFixture();
  ASSERT_FALSE(expected.empty()) << kFixture << " is missing or empty";
  for (auto& [name, lines] : built) {
    auto it = expected.find(name);
    if (it == expected.end()) {
      ADD_FAILURE() << name << " is not in the fixture";
      continue;
    }
    EXPECT_EQ(lines.size(), it->second.size()) << name << ": number of bodies";
    for (size_t i = 0; i < std::min(lines.size(), it->second.size()); ++i)
      EXPECT_EQ(lines[i], it->second[i]) << name << ", body " << i;
  }
  for (auto& [name, lines] : expected)
    EXPECT_TRUE(built.count(name)) << name << " is in the fixture but no level lists it";
}
