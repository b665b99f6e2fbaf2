#pragma once
// The statements one connection keeps prepared for the statements that come later with the same
// text: a window opened again, a lookup run once per row, take the server's statement as it is
// instead of preparing, describing and deallocating their own (three round trips fewer each).

#include "data/KvPgSql.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <vector>

struct TKvPgStatementCache {
    struct TEntry {
        QByteArray Name;
        std::vector<TPGField_Info> Fields;
        std::vector<Oid> ParamTypes;
        bool NotNullResolved = false;
        int Users = 0; // the statements that hold it now
        quint64 LastUse = 0;
    };
    // Beyond this many, the statement nobody holds that was used least recently is deallocated.
    static constexpr int Capacity = 128;
    // The session (TKvPgDataBase::NumeroConnexion) the statements were prepared on.
    quint64 Connexion = 0;
    quint64 Clock = 0;
    QHash<QByteArray, TEntry> Entries; // by the text sent to the server
};
