#pragma once

#include "shell/DialogService.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>

// Answers the program's dialogs in a test: each file dialog takes the next scripted answer (a name, or
// nothing for a cancelled dialog); message boxes are recorded. Installed for its lifetime.
class ScriptedDialogs : public zendral::shell::DialogService {
public:
    ScriptedDialogs() { setInstance(this); }
    ~ScriptedDialogs() override { setInstance(nullptr); }

    // The next file dialog takes fileName; then, when given, runs as the dialog closes.
    void answer(const QString& fileName, std::function<void()> then = {}) {
        answers_.emplace_back(fileName);
        thens_[answers_.size() + taken_ - 1] = std::move(then);
    }
    // The files chosen in the next multi-select dialog.
    void answerFiles(const QStringList& files) { fileAnswers_.push_back(files); }
    void cancel() { answers_.emplace_back(std::nullopt); }

    bool execOpen(QWidget*, zendral::shell::FileDialogState& state) override { return take(state); }
    bool execSave(QWidget*, zendral::shell::FileDialogState& state) override { return take(state); }
    bool execOpenFiles(QWidget*, zendral::shell::FileDialogState& state, QStringList& files) override {
        titles.append(state.title);
        files.clear();
        if (fileAnswers_.empty()) {
            ++unanswered;
            return false;
        }
        files = fileAnswers_.front();
        fileAnswers_.pop_front();
        return !files.isEmpty();
    }
    void message(QWidget*, const QString& caption, const QString& text) override {
        captions.append(caption);
        messages.append(text);
        if (onMessage) onMessage(text);
    }

    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }

    QStringList titles;   // the title of every file dialog shown
    QStringList captions; // of every message box
    QStringList messages;
    int unanswered = 0; // file dialogs shown with no answer left (taken as cancelled)
    // Runs while a message box is shown, before it is answered.
    std::function<void(const QString&)> onMessage;

private:
    bool take(zendral::shell::FileDialogState& state) {
        titles.append(state.title);
        if (answers_.empty()) {
            ++unanswered;
            return false;
        }
        const auto answer = answers_.front();
        answers_.pop_front();
        const auto then = thens_.find(taken_++);
        if (then != thens_.end() && then->second) then->second();
        if (!answer) return false;
        state.fileName = *answer;
        return true;
    }
    std::deque<std::optional<QString>> answers_;
    std::map<size_t, std::function<void()>> thens_; // by the number of the answer
    size_t taken_ = 0;
    std::deque<QStringList> fileAnswers_;
};
