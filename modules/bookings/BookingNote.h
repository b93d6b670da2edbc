#pragma once

#include <QString>
#include <optional>

namespace hx::db {
class Transaction;
}

namespace hx::evaluation {

inline constexpr int kNoteLength = 250; // DATA_TEXT

// The note (DATA_TEXT) of one booking, on the transaction its opener gives (IBTransaction1).
// notiz_laden: the stored text, empty when none; nullopt when it cannot be read (message shown).
std::optional<QString> notiz_laden(db::Transaction& transaction, int dataNr);
// notiz_speichern: Failed when it cannot be saved, BookingGone when the booking was deleted
// elsewhere (message shown, nothing changed either way).
enum class NoteSave { Saved, Failed, BookingGone };
NoteSave notiz_speichern(db::Transaction& transaction, int dataNr, const QString& text);

} // namespace hx::evaluation
