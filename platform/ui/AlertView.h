#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AlertView;

// Told when the user presses a button of an alert; optional, like every
// delegate operation.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& /*alertView*/, int /*buttonIndex*/) {}
};

// A modal alert: title, message and buttons, the cancel button first. Shown
// alerts stay on screen, in the order shown, until a button is pressed or
// they are dismissed; visibleAlerts() lets tests read and press them. The
// delegate is not owned. Used on the main thread; the list of visible alerts
// is guarded so that a test thread may read it.
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    // Empty for an index that names no button.
    std::string buttonTitleAtIndex(int index) const;
    // -1 when the alert has no cancel button.
    int cancelButtonIndex() const { return hasCancelButton_ ? 0 : -1; }

    void show();
    bool isVisible() const;
    // What the user's tap does: the delegate hears of it, then the alert goes.
    void pressButtonAtIndex(int index);
    // Takes the alert away without telling the delegate.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The alerts on screen, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // Takes every alert away; for tests that start from a clean screen.
    static void dismissAll();

private:
    AlertView() = default;

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    bool hasCancelButton_ = false;

    static std::mutex mutex_;
    static std::vector<std::shared_ptr<AlertView>> visible_;
};
