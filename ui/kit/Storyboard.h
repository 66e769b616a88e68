// SPDX-License-Identifier: GPL-3.0-or-later
// Screens by storyboard identifier or class name. An unregistered name gives
// a placeholder screen that says plainly which screen is missing, keeps the
// named values set on it and records the operations sent to it; later work
// replaces registrations, not callers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "ui/kit/ViewController.h"

namespace ui {

class PlaceholderViewController : public ViewController {
 public:
  struct Operation {
    std::string name;
    Json arguments;
  };

  // For a storyboard scene: "<identifier> in <storyboard>: not built yet";
  // for a class (empty storyboard): "<identifier>: not built yet".
  PlaceholderViewController(std::string identifier, std::string storyboard);

  const std::string& missingIdentifier() const { return identifier_; }
  std::string message() const;

  void setValue(const std::string& name, Json value);
  Json value(const std::string& name) const;  // null when never set
  bool hasValue(const std::string& name) const { return values_.count(name) > 0; }
  const std::map<std::string, Json>& values() const { return values_; }

  void record(const std::string& operation, Json arguments = Json());
  const std::vector<Operation>& operations() const { return operations_; }
  bool received(const std::string& operation) const;

  void loadView() override;
  // Pushed, it shows the navigation bar so the way back is always there.
  void viewWillAppear(bool animated) override;

 private:
  std::string identifier_;
  std::string storyboard_;
  std::map<std::string, Json> values_;
  std::vector<Operation> operations_;
};

class Storyboard {
 public:
  using Factory = std::function<ViewControllerPtr()>;

  static void registerScene(const std::string& storyboard, const std::string& identifier, Factory factory);
  // A new screen of the scene, with its storyboard name and identifier set;
  // a placeholder when the scene is not registered.
  static ViewControllerPtr instantiate(const std::string& storyboard, const std::string& identifier);
  static bool hasScene(const std::string& storyboard, const std::string& identifier);

  static void registerClass(const std::string& className, Factory factory);
  static ViewControllerPtr make(const std::string& className);
  static bool hasClass(const std::string& className);

  // What is registered, in name order: each scene as (storyboard,
  // identifier), each class by its name.
  static std::vector<std::pair<std::string, std::string>> scenes();
  static std::vector<std::string> classes();

  // The segue `segueIdentifier` of the scene `sourceIdentifier` in
  // `storyboard`: `factory` makes its destination.
  static void registerSegue(const std::string& storyboard, const std::string& sourceIdentifier,
                            const std::string& segueIdentifier, Factory factory);
  static bool hasSegue(const std::string& storyboard, const std::string& sourceIdentifier,
                       const std::string& segueIdentifier);
  // A new destination of the segue (its storyboard name set to the source's
  // when the factory set none); null when the segue is not registered.
  static ViewControllerPtr instantiateSegueDestination(const std::string& storyboard,
                                                       const std::string& sourceIdentifier,
                                                       const std::string& segueIdentifier);

  // Forgets every registration (tests).
  static void resetForTesting();
};

}  // namespace ui
