// The main window with its editors registered, online against the simulated matrix or offline
// on loaded images, and the dialogs it opens driven by name: the fixture the dialog tests share.
#pragma once

#include "app/editor_registry.h"
#include "tests/app/app_fixture.h"
#include "tests/editors/editor_test_support.h"
#include "editors/editor_support.h"

#include <QAbstractButton>
#include <QDialog>
#include <QToolButton>
#include <functional>
#include <map>

namespace kxtest {

class EditorWindowFixture : public AppFixture {
protected:
    void online() {
        AppFixture::online();
        ready();
    }
    // Offline with a parameter set loaded into the offline images; prepareImages() fills them
    // before the window starts.
    void offline() {
        files().create();
        prepareImages();
        ASSERT_TRUE(create());
        ASSERT_TRUE(link->OfflineMode);
        link->OfflineImageLoaded = true;
        if (readBaseParametersOffline)
            link->ReadBaseParameters();
        ready();
    }
    virtual void prepareImages() {}
    // Editors registered, captions loaded, the PIN lock released; a dialog the window opens runs
    // the action stored under its object name.
    void ready() {
        kx::registerEditors(*window);
        tick();  // loads the captions
        state.PinLockEngaged = false;
        prompts.onDialog = [this](QDialog& d) {
            auto it = actions.find(d.objectName());
            if (it != actions.end())
                it->second(d);
        };
    }
    ImageFiles files() const { return ImageFiles(root); }
    QString line(int n) const { return state.Texts.line(n); }

    template <class T>
    static T* get(QDialog& d, const QString& name) {
        T* w = d.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << qPrintable(name);
        return w;
    }
    static void click(QDialog& d, const QString& name) { get<QAbstractButton>(d, name)->click(); }
    static void spin(QDialog& d, const QString& name, bool up, int times = 1) {
        auto* s = get<kx::SpinButton>(d, name);
        for (int i = 0; i < times; ++i)
            (up ? s->upButton() : s->downButton())->click();
    }

    std::map<QString, std::function<void(QDialog&)>> actions;
    bool readBaseParametersOffline = false;
};

}  // namespace kxtest
