// GameManager, the privacy consent: asked for on the first launch (and until given), stored
// with the time it was given.
#include <cstdio>
#include <ctime>

#include "flow/game_manager.h"
#include "flow/game_manager_ports.h"
#include "platform/engine.h"
#include "platform/services/services.h"
#include "platform/store/store.h"

bool GameManager::AskForConsent() {
  // This one key decides whether to ask; a missing value reads as 0 and counts as no consent.
  if (gameObject()->engine().store().GetInt(ksConsentAcceptedKey, 0) != 0) return false;
  if (m_PrivacyNoticeMenu) {
    ScreenRequest request;
    request.onContinue = [this] { OnConsentContinue(); };
    // Going back stores nothing, so the question returns at the next launch.
    request.onBackToMenu = [] { GameManagerPorts::Get().MoveTaskToBack(); };
    GameManagerPorts::Get().ShowScreen(*m_PrivacyNoticeMenu, request);
  }
  if (m_MainMenu) m_MainMenu->SetActive(false);
  if (m_PrivacyNoticeMenu) m_PrivacyNoticeMenu->SetActive(true);
  return true;
}

void GameManager::OnConsentContinue() {
  if (m_PrivacyNoticeMenu) m_PrivacyNoticeMenu->SetActive(false);
  if (m_MainMenu) m_MainMenu->SetActive(true);
  Store& store = gameObject()->engine().store();
  // One press of the continue button sets all four flags together, and the time is stored beside
  // them before the save.
  for (const char* key :
       {ksConsentAcceptedKey, ksConsentAgreedKey, ksConsentAgeKey, ksConsentDataKey})
    store.SetInt(key, 1);
  store.SetString(ksConsentTimeKey,
                  FormatConsentTime(gameObject()->engine().services().host().UtcNow()));
  store.Save();
  // Start reported the privacy notice as the visited screen, so the menu's visit is reported now
  // that it shows.
  SendScreenVisit("main");
}

std::string GameManager::FormatConsentTime(std::chrono::system_clock::time_point utc) {
  const std::time_t t = std::chrono::system_clock::to_time_t(utc);
  std::tm tm{};
  // Breaks the time down in UTC, as the closing Z of the text requires, into a local struct rather
  // than a shared one.
  gmtime_r(&t, &tm);
  char text[64];  // room for any int fields, so the format cannot truncate
  // tm_year counts from 1900 and tm_mon from 0, so 100 and 1 are written as 2000 and 02.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}
