// The input step: after the backend has sampled a frame's input and before any behaviour runs,
// handlers look at it in order and claim what they take (a button under a finger, a key that
// closes an overlay). The game's Input then leaves claimed keys and touches out.
#pragma once

#include <vector>

class InputState;

/// Something that may take input before the game sees it: the UI, an overlay.
class InputHandler {
 public:
  virtual ~InputHandler() = default;
  /// Runs once per frame in the input step, after every earlier handler. Claim what this
  /// handler takes with InputState::ClaimKey / ClaimTouch; what earlier handlers claimed is
  /// already marked (IsKeyClaimed / IsTouchClaimed) and should be left alone.
  virtual void OnInput(InputState& input) = 0;
};

class InputRouter {
 public:
  /// Adds a handler (non-owning; it must be removed before it dies, or outlive the router).
  /// Higher `order` runs first, so what is drawn on top takes input first; equal orders run
  /// in the order they were added.
  void Add(InputHandler& handler, int order = 0);
  void Remove(InputHandler& handler);
  /// Runs every handler on this frame's input. A handler added during the pass first runs in
  /// the next frame; one removed during it is not called again.
  void Route(InputState& input);

 private:
  struct Entry {
    InputHandler* handler;
    int order;
  };
  std::vector<Entry> mEntries;      // sorted: higher order first, then insertion order
  std::vector<Entry> mPassScratch;  // the storage of Route's copy, kept between passes
};
