#pragma once
// The account-number hint of grid columns: a column that shows account numbers gets, over each
// cell, the name of the account in the chart of accounts. The accounting area installs the
// implementation when it is loaded; without one, columns are left as they are (no hint), so the
// lists that ask for it work the same, only without the names.

#include <QtCore/QList>

class TGridColumn;

class IIndiceCompte {
public:
    virtual ~IIndiceCompte() = default;
    // Attaches the hint to each given column and switches cell hints on in their grid views.
    virtual void Brancher(const QList<TGridColumn *> &AColonnes);
};

// Installs the implementation (null: back to no hint); answers the one it replaces. Main thread
// only.
IIndiceCompte *InstallerIndiceCompte(IIndiceCompte *AInterface);

// The installed implementation, or the one that attaches nothing.
IIndiceCompte &IndiceCompte();
