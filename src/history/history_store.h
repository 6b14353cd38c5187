// The valve history database: valves and the records of the parameter sets
// read from them and written to them, through Qt SQL.
//
// Where: TARVELMUNDIX_HISTORY names a database file or a shared PostgreSQL
// database (postgresql://user:password@host:port/name, a Unix socket folder as
// ?host=/path); without it, history.sqlite in the user's data folder. The
// schema carries its version and is migrated forward on opening; a schema
// newer than the program's is left alone. SQLite runs in WAL mode with a busy
// timeout, so the window and the command line tool may use one file at once.
//
// Nothing here may stop work with the valve: every failure (no driver, a file
// that is no database, a newer schema, a full disk, a read-only folder, a
// server that refuses the login or goes away) is told once through the
// warning callback and the call returns empty. A shared database that cannot
// be reached is replaced by the local file for the rest of the run.
#pragma once

#include "history/valve_record.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tvx::history {

inline constexpr const char* HistoryVariable = "TARVELMUNDIX_HISTORY";
inline constexpr int SchemaVersion = 1;

// The location the environment names, else the one of the user's settings
// (the options dialog), else the local file.
QString ConfiguredLocation();
QString SettingsLocation();
void SetSettingsLocation(const QString& location);  // empty: none
QString LocalLocation();
// A location for messages: a PostgreSQL address without its password.
QString ShownLocation(const QString& location);
// Loads the SQL drivers the location needs (and the local file's, its
// fallback) now, when the program has not yet opened a valve's port. Loading
// a driver's library later, with the port's threads running, never returns
// under Wine (it waits on its library loader for good); a driver that is
// missing is left to the store's opening to report.
void LoadDrivers(const QString& location);

struct RecordSummary {
  qint64 id = 0;
  QDateTime time;
  QString user;
  QString host;
  int accessLevel = 0;
  QString operation;
  QString changes;
  bool hasBanks = false;
};

class HistoryStore {
 public:
  using Warning = std::function<void(const QString& text)>;

  // Opens (and on first use creates) the database; a failure is warned about.
  // With a PostgreSQL location, `fallback` is the local file used when the
  // server cannot be reached (empty: none).
  HistoryStore(const QString& location, Warning warning, const QString& fallback = LocalLocation());
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  bool usable() const;
  // The location in use now (the fallback after a switch).
  QString location() const;

  // Adds a record (its id and the valve's row are filled in here); the id.
  std::optional<qint64> add(const ValveRecord& record);
  // Adds records in one transaction (all or none); the last one's id.
  std::optional<qint64> addAll(std::span<const ValveRecord> records);

  // A valve's records, newest first, at most `limit`, without words.
  std::vector<RecordSummary> list(const QString& serialNumber, int limit = 1000);
  // Serial numbers known, the most recently recorded first.
  std::vector<QString> valves();
  std::optional<ValveRecord> record(qint64 id);
  // The newest record of a valve that holds words.
  std::optional<ValveRecord> latestWithWords(const QString& serialNumber);

 private:
  struct Db;
  // Nothing when the database is open and at this program's schema, else why not.
  std::optional<QString> open(const QString& location);
  void fail(const QString& where, const QString& reason);
  void switchToFallback(const QString& reason);

  std::unique_ptr<Db> db_;
  Warning warning_;
  QString fallback_;
  bool warned_ = false;
};

}  // namespace tvx::history
