// The help viewer's window: a text browser with back, forward and home (the contents page of
// the directory the first page came from) and the profile's title.
#pragma once

#include "helpviewer/help_profile.h"

#include <QMainWindow>
#include <QTextBrowser>

class QAction;

namespace kx {

// A text browser that shows a message page instead of an empty page when a page is missing.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    // %1 is replaced by the missing page's path.
    void setMissingPageText(const QString& text) { missingText_ = text; }
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString missingText_;
};

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    HelpWindow(const HelpProfile& profile, const QString& page, QWidget* parent = nullptr);

    HelpBrowser* browser() const { return browser_; }
    QString homePage() const { return home_; }
    QAction* backAction() const { return back_; }
    QAction* forwardAction() const { return forward_; }
    QAction* homeAction() const { return homeAct_; }

    void showPage(const QString& path);
    // Another help click: the page, with the window brought to the front.
    void showPageInFront(const QString& path);

private:
    void updateTitle();

    HelpProfile profile_;
    QString home_;
    HelpBrowser* browser_ = nullptr;
    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
    QAction* homeAct_ = nullptr;
};

}  // namespace kx
