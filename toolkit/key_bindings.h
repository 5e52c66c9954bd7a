// A table of key bindings: which command a key word stands for.  A plain value, so that a
// caller can keep a copy of the whole table and put it back later.
#pragma once

#include <array>
#include <cstddef>

#include "platform/terminal/keys.h"

namespace toolkit {

template <typename Command, std::size_t N>
class KeyBindingTable {
 public:
  struct Binding {
    platform::KeyWord Key = platform::kNoKey;
    Command Bound{};
  };

  // Binds a key to a command, replacing what it stood for; Command{} (0) unbinds it.
  // False when the table is full.
  bool Bind(Command command, platform::KeyWord key) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (entries_[i].Key != key) continue;
      if (command == Command{}) {
        entries_[i] = entries_[--count_];
      } else {
        entries_[i].Bound = command;
      }
      return true;
    }
    if (command == Command{}) return true;
    if (count_ == N) return false;
    entries_[count_++] = Binding{key, command};
    return true;
  }

  // The command of a key; a grey key of the enhanced keyboard that is not bound itself
  // stands for its main-keyboard twin.  Command{} when the key is not bound.
  Command Find(platform::KeyWord key) const {
    if (const Binding* b = Lookup(key)) return b->Bound;
    if (const Binding* b = Lookup(platform::MainKeyOf(key))) return b->Bound;
    return Command{};
  }

 private:
  const Binding* Lookup(platform::KeyWord key) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (entries_[i].Key == key) return &entries_[i];
    }
    return nullptr;
  }

  std::array<Binding, N> entries_{};
  std::size_t count_ = 0;
};

}  // namespace toolkit
