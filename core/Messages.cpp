/*
 * Routes every message and question through one process-wide presenter pointer. Each text is first
 * written to standard error and then passed to the presenter, if one is installed.
 * ScriptedMessages installs itself when constructed and puts the previous presenter back when
 * destroyed. Nested instances must therefore be destroyed in reverse order of construction, or a
 * destroyed one stays installed.
 */
#include "Messages.h"

#include <cstdio>

namespace hx {

namespace {
MessagePresenter* current = nullptr;

void toStandardError(const char* kind, const QString& text) {
    QString line = text;
    // "\r\n" must be replaced before the lone '\r', or each CRLF would become two line breaks.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    std::fprintf(stderr, "[%s] %s\n", kind, line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void showAs(const QString& text, MessagePresenter::Kind kind, const char* tag) {
    toStandardError(tag, text);
    if (current) current->show(text, kind);
}
} // namespace

void Messages::setPresenter(MessagePresenter* presenter) {
    current = presenter;
}
MessagePresenter* Messages::presenter() {
    return current;
}
void Messages::show(const QString& text) {
    showAs(text, MessagePresenter::Kind::Information, "Meldung");
}
void Messages::warn(const QString& text) {
    showAs(text, MessagePresenter::Kind::Warning, "Warnung");
}
void Messages::error(const QString& text) {
    showAs(text, MessagePresenter::Kind::Error, "Fehler");
}

bool Messages::ask(const QString& text, bool defaultAnswer) {
    toStandardError("Frage", text);
    // Without a presenter, the caller's default is the answer, and it is logged like a real one.
    const bool answer = current ? current->ask(text, defaultAnswer) : defaultAnswer;
    toStandardError("Antwort", answer ? QStringLiteral("Ja") : QStringLiteral("Nein"));
    return answer;
}

void Messages::answerOpenQuestions(bool answer) {
    if (current) current->answerOpenQuestions(answer);
}

ScriptedMessages::ScriptedMessages() : previous_(Messages::presenter()) {
    Messages::setPresenter(this);
}

ScriptedMessages::~ScriptedMessages() {
    Messages::setPresenter(previous_);
}

void ScriptedMessages::show(const QString& text, Kind) {
    entries_.push_back({text, false});
}

bool ScriptedMessages::ask(const QString& text, bool defaultAnswer) {
    entries_.push_back({text, true});
    // When onQuestion is set, it decides alone, and the queued answers stay untouched.
    if (onQuestion) return onQuestion(text);
    // An empty queue falls back to the default the caller gave.
    if (answers_.empty()) return defaultAnswer;
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::vector<QString> ScriptedMessages::texts() const {
    std::vector<QString> result;
    for (const auto& e : entries_)
        result.push_back(e.text);
    return result;
}

// Only an exact, case-sensitive match of a whole text counts.
bool ScriptedMessages::contains(const QString& text) const {
    for (const auto& e : entries_)
        if (e.text == text) return true;
    return false;
}

} // namespace hx
