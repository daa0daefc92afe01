#include "store/Migrations.h"

const QList<Migration>& storeMigrations()
{
    static const QList<Migration> steps{
        {1,
         {
             // Every command that reached a line. `at` is UTC text with milliseconds, so text order is
             // time order; the id keeps the order of two commands within one millisecond.
             QStringLiteral("CREATE TABLE sends ("
                            " id INTEGER PRIMARY KEY,"
                            " at TEXT NOT NULL,"
                            " source TEXT NOT NULL,"
                            " command TEXT NOT NULL,"
                            " target TEXT NOT NULL,"
                            " port TEXT NOT NULL,"
                            " device TEXT NOT NULL,"
                            " baud INTEGER NOT NULL,"
                            " bytes INTEGER NOT NULL,"
                            " outcome TEXT NOT NULL,"
                            " summary TEXT NOT NULL,"
                            " error TEXT NOT NULL)"),
             // One index for each filter of the history view, each also giving the newest first.
             QStringLiteral("CREATE INDEX sends_at ON sends(at)"),
             QStringLiteral("CREATE INDEX sends_source_at ON sends(source, at)"),
             QStringLiteral("CREATE INDEX sends_target_at ON sends(target, at)"),
             QStringLiteral("CREATE INDEX sends_outcome_at ON sends(outcome, at)"),
             // The rundown. The kind is a word and the target, inputs and schedule are JSON, so a new
             // kind or input needs no new step.
             QStringLiteral("CREATE TABLE rundown_items ("
                            " id INTEGER PRIMARY KEY,"
                            " position INTEGER NOT NULL,"
                            " label TEXT NOT NULL,"
                            " kind TEXT NOT NULL,"
                            " target TEXT NOT NULL,"
                            " inputs TEXT NOT NULL,"
                            " schedule TEXT,"
                            " last_taken TEXT,"
                            " last_scheduled_run TEXT)"),
             QStringLiteral("CREATE INDEX rundown_items_position ON rundown_items(position)"),
             // Small values the program keeps across runs (when the schedule was last checked).
             QStringLiteral("CREATE TABLE store_state (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
         }},
        {2,
         {
             // What sends a row again: the rundown item's kind, target and inputs as JSON.
             QStringLiteral("ALTER TABLE sends ADD COLUMN replay TEXT NOT NULL DEFAULT ''"),
         }},
    };
    return steps;
}

int latestSchemaVersion(const QList<Migration>& migrations)
{
    return migrations.isEmpty() ? 0 : migrations.last().version;
}
