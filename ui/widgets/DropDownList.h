// SPDX-License-Identifier: GPL-3.0-or-later
// A list that drops down under a search field and reports the chosen row.
// One shared list serves every call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/TableView.h"
#include "ui/kit/View.h"

namespace ui {

class DropDownList : public View {
 public:
  using SelectedBlock = std::function<void(long row)>;

  static std::shared_ptr<DropDownList> sharedDropDown();
  static void showInView(View* host, Rect frame, std::vector<std::string> data, ViewPtr header, SelectedBlock block);
  static void hideInView(View* host);

  // Shows the list at `frame` in `host` (moving it from an earlier host).
  void show(View* host, Rect frame, std::vector<std::string> data, ViewPtr header, SelectedBlock block);
  void hide();

  const std::vector<std::string>& data() const { return data_; }
  std::shared_ptr<TableView> tableView() const { return table_; }

  DropDownList();
  ~DropDownList() override;

 private:
  class Source;
  std::vector<std::string> data_;
  std::shared_ptr<TableView> table_;
  std::shared_ptr<Source> source_;
  SelectedBlock block_;
};

}  // namespace ui
