#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace hx {

// The one way every message box and question of both programs goes. The programs install a
// presenter that shows dialogs; tests install ScriptedMessages. Every text is also written in full
// to standard error.
class MessagePresenter {
public:
    enum class Kind { Information, Warning, Error };
    virtual ~MessagePresenter() = default;
    virtual void show(const QString& text, Kind kind) = 0;
    virtual bool ask(const QString& text, bool defaultAnswer) = 0;
    // Closes any question still open with the given answer (the automatic answer of a timer).
    virtual void answerOpenQuestions(bool /*answer*/) {}
};

namespace Messages {
void setPresenter(MessagePresenter* presenter); // nullptr: standard error only, questions take their default
MessagePresenter* presenter();
void show(const QString& text);
void warn(const QString& text);
void error(const QString& text);
bool ask(const QString& text, bool defaultAnswer = false);
void answerOpenQuestions(bool answer);
} // namespace Messages

// Records what was shown and answers questions from a script (tests, unattended runs).
class ScriptedMessages : public MessagePresenter {
public:
    struct Entry {
        QString text;
        bool question = false;
    };

    ScriptedMessages();
    ~ScriptedMessages() override;

    void show(const QString& text, Kind kind) override;
    bool ask(const QString& text, bool defaultAnswer) override;

    void queueAnswer(bool answer) { answers_.push_back(answer); }
    // Called for each question instead of the queue, when set.
    std::function<bool(const QString&)> onQuestion;

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<QString> texts() const;
    bool contains(const QString& text) const;
    void clear() { entries_.clear(); }

private:
    MessagePresenter* previous_;
    std::vector<Entry> entries_;
    std::deque<bool> answers_;
};

} // namespace hx
