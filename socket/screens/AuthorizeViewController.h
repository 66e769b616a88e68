// SPDX-License-Identifier: GPL-3.0-or-later
// The main account's rights page for one socket: a share code shown as a QR
// symbol for another user to scan, the accounts the socket is shared with
// (swipe a row to take one off), and giving up the main account. Each
// removal is done on the socket first, then in the socket cloud.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "socket/MVWiFiSocketOutlet.h"
#include "socket/MVWiFiSocketOutletAuthInfo.h"
#include "ui/kit/Control.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

class AuthorizeViewController : public ui::ViewController {
 public:
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr int kNameLabelTag = 101;

  AuthorizeViewController();
  ~AuthorizeViewController() override;

  void setSocket(std::shared_ptr<MVWiFiSocketOutlet> socket) { socket_ = std::move(socket); }
  const std::shared_ptr<MVWiFiSocketOutlet>& socket() const { return socket_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The QR text of a share code: Base64 of the code's compact JSON, with the
  // socket's own token in place of the one the service sent.
  static std::string shareText(const MVWiFiSocketOutletAuthCode& code, const std::optional<std::string>& deviceToken);

  // Asks the cloud for a share code and shows it on the code button.
  void bringCodeInto();
  // The alert before giving up the main account.
  void ripAccount();
  // Takes the account of the row off the socket, then off the cloud.
  void deleteAccount(size_t row);

  const std::shared_ptr<ui::Button>& codeBtn() const { return codeBtn_; }
  // The fill of the code box left blank and disabled after a failure: it
  // looks as disabled as it is.
  static ui::Color disabledBoxColor() { return ui::Color::fromWhite(0.9); }
  // The shared-account list; null while nobody shares the socket.
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<MVWiFiSocketOutletUserToken>>& accountList() const { return accountList_; }
  // Whether the cloud has answered the user-list request.
  bool usersAnswered() const { return usersAnswered_; }

 private:
  class Source;
  void setUp();
  void initSharedAccountTableView();
  void giveUpMainAccount();
  void toast(const std::string& text);
  std::optional<std::string> userToken() const;

  std::shared_ptr<Source> source_;
  std::shared_ptr<MVWiFiSocketOutlet> socket_;
  std::shared_ptr<ui::Label> caption_;
  std::shared_ptr<ui::Button> codeBtn_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<MVWiFiSocketOutletUserToken>> accountList_;
  bool usersAnswered_ = false;
};
