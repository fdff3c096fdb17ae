#include "gameplay/level.h"

#include "gameplay/goal.h"
#include "platform/loader.h"
#include "platform/log.h"
#include "walls/wall.h"

void Level::Awake() {
  msActive = this;
}

void Level::OnDestroy() {
  if (msActive == this) msActive = nullptr;
}

void Level::LinkRootObjects(const std::vector<GameObject*>& rootObjects) {
  if (mWalls) return;
  mWalls.emplace();
  std::vector<Goal*> goals;
  for (GameObject* root : rootObjects) {
    if (!root) continue;
    root->GetComponentsInChildren<Wall>(*mWalls, /*includeInactive=*/true);
    root->GetComponentsInChildren<Goal>(goals, /*includeInactive=*/true);
  }
  if (goals.size() == 1) {
    mGoal = goals.front();
  } else if (goals.empty()) {
    Debug::LogError("No goal found in level!");
  } else {
    Debug::LogError("Multiple goals found in level!");
  }
}

void Level::DescribeFields(FieldTable<Level>& t) {
  t.Add("m_LevelMaxY", &Level::m_LevelMaxY)
      .Add("m_LevelMinY", &Level::m_LevelMinY)
      .Add("m_StartWall", &Level::m_StartWall)
      .Add("m_IsDummy", &Level::m_IsDummy)
      .Add("m_Hash", &Level::m_Hash);
}
