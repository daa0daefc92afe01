#pragma once

#include <QList>
#include <QStringList>

// One step of the database's schema: the statements that bring a file from the version before
// to `version`. Steps are only ever added at the end; a released step never changes, so every
// older file upgrades the same way.
struct Migration
{
    int version = 0;
    QStringList statements;
};

// Every step from an empty file to the schema this program writes.
const QList<Migration>& storeMigrations();
// The version the last step reaches.
int latestSchemaVersion(const QList<Migration>& migrations);
