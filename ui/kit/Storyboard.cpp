// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/Storyboard.h"

#include <mutex>
#include <tuple>

#include "platform/DeviceProfile.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"

namespace ui {

namespace {

// Keeps the factories that make screens, in separate tables for scenes, classes and segues, and
// runs the matching one at each request. build turns a failing factory into null; instantiate and
// make then put a placeholder in its place, while instantiateSegueDestination hands the null on.
// The placeholder shows its message in a view sized from the device profile and holds what callers
// set or record on it.
struct Registry {
  std::map<std::pair<std::string, std::string>, Storyboard::Factory> scenes;
  std::map<std::string, Storyboard::Factory> classes;
  // (storyboard, source scene, segue) -> destination
  std::map<std::tuple<std::string, std::string, std::string>, Storyboard::Factory> segues;
};

Registry& registry() {
  // Made on first use, so registrations from static initialisers work in whatever order they run,
  // and not deleted, so that use during exit still finds it.
  static auto* r = new Registry();
  return *r;
}

// An empty factory, a null result and an exception all come out as null, so callers have one case
// to test.
ViewControllerPtr build(const Storyboard::Factory& factory) {
  try {
    return factory ? factory() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

PlaceholderViewController::PlaceholderViewController(std::string identifier, std::string storyboard)
    : identifier_(std::move(identifier)), storyboard_(std::move(storyboard)) {
  // Reads the member, since the parameter has been moved from.
  setTitle(identifier_);
}

std::string PlaceholderViewController::message() const {
  if (storyboard_.empty()) return identifier_ + ": not built yet";
  return identifier_ + " in " + storyboard_ + ": not built yet";
}

void PlaceholderViewController::setValue(const std::string& name, Json value) { values_[name] = std::move(value); }

Json PlaceholderViewController::value(const std::string& name) const {
  auto it = values_.find(name);
  // A name set to null reads the same as one never set; hasValue tells them apart.
  return it == values_.end() ? Json() : it->second;
}

void PlaceholderViewController::record(const std::string& operation, Json arguments) {
  operations_.push_back({operation, std::move(arguments)});
}

// Compares the name alone, so one call with any arguments is enough.
bool PlaceholderViewController::received(const std::string& operation) const {
  for (const auto& op : operations_)
    if (op.name == operation) return true;
  return false;
}

void PlaceholderViewController::viewWillAppear(bool animated) { revealNavigationBar(*this, animated); }

void PlaceholderViewController::loadView() {
  const auto profile = platform::deviceProfile();
  auto root = ui::make<View>(Rect(0, 0, profile.width, profile.height));
  root->setBackgroundColor(Color::whiteColor());
  // On a 320 by 568 screen the label is 280 by 524: 20 free at each side and 44 at the bottom.
  auto label = ui::make<Label>(Rect(20, 0, profile.width - 40, profile.height - 44));
  label->setNumberOfLines(0);
  label->setTextAlignment(TextAlignment::Center);
  label->setTextColor(Color::darkGrayColor());
  label->setText(message());
  label->setIdentifier("placeholderMessage");
  root->addSubview(label);
  setView(root);
}

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier, Factory factory) {
  // A second registration under the same pair replaces the first.
  registry().scenes[{storyboard, identifier}] = std::move(factory);
}

ViewControllerPtr Storyboard::instantiate(const std::string& storyboard, const std::string& identifier) {
  ViewControllerPtr vc;
  auto it = registry().scenes.find({storyboard, identifier});
  if (it != registry().scenes.end()) vc = build(it->second);
  // A registered scene whose factory fails ends here too, so hasScene being true does not rule out
  // a placeholder.
  if (!vc) vc = ui::make<PlaceholderViewController>(identifier, storyboard);
  // Done for the placeholder too, and without looking at what the factory set, unlike
  // instantiateSegueDestination.
  vc->setStoryboard(storyboard, identifier);
  return vc;
}

bool Storyboard::hasScene(const std::string& storyboard, const std::string& identifier) {
  return registry().scenes.count({storyboard, identifier}) > 0;
}

void Storyboard::registerClass(const std::string& className, Factory factory) {
  registry().classes[className] = std::move(factory);
}

ViewControllerPtr Storyboard::make(const std::string& className) {
  auto it = registry().classes.find(className);
  ViewControllerPtr vc;
  if (it != registry().classes.end()) vc = build(it->second);
  // The empty storyboard picks the shorter form of the placeholder's message.
  if (!vc) vc = ui::make<PlaceholderViewController>(className, "");
  return vc;
}

bool Storyboard::hasClass(const std::string& className) { return registry().classes.count(className) > 0; }

std::vector<std::pair<std::string, std::string>> Storyboard::scenes() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [key, factory] : registry().scenes) out.push_back(key);
  return out;
}

std::vector<std::string> Storyboard::classes() {
  std::vector<std::string> out;
  for (const auto& [name, factory] : registry().classes) out.push_back(name);
  return out;
}

void Storyboard::registerSegue(const std::string& storyboard, const std::string& sourceIdentifier,
                               const std::string& segueIdentifier, Factory factory) {
  registry().segues[{storyboard, sourceIdentifier, segueIdentifier}] = std::move(factory);
}

bool Storyboard::hasSegue(const std::string& storyboard, const std::string& sourceIdentifier,
                          const std::string& segueIdentifier) {
  return registry().segues.count({storyboard, sourceIdentifier, segueIdentifier}) > 0;
}

ViewControllerPtr Storyboard::instantiateSegueDestination(const std::string& storyboard,
                                                          const std::string& sourceIdentifier,
                                                          const std::string& segueIdentifier) {
  auto it = registry().segues.find({storyboard, sourceIdentifier, segueIdentifier});
  if (it == registry().segues.end()) return nullptr;
  ViewControllerPtr vc = build(it->second);
  // A destination that already names a storyboard, such as one made by instantiate, keeps it.
  // Otherwise it takes the source's, and its own identifier is handed back unchanged.
  if (vc && vc->storyboardName().empty()) vc->setStoryboard(storyboard, vc->storyboardIdentifier());
  return vc;
}

void Storyboard::resetForTesting() {
  // The tables hold factories, not screens, so screens already made stay as they are.
  registry().scenes.clear();
  registry().classes.clear();
  registry().segues.clear();
}

}  // namespace ui
