#pragma once
// Going from a figure of a dashboard to what lies behind it: the sales documents of the element's
// period, narrowed to the day, month, client, store, salesman, representative, category or
// article of the row under the mouse, or the record of that row's third party or article. Which
// targets an element offers follows its source's list of explorations and the row chosen; the
// element's own setting says which one a double click runs ("aucune": none) and whether the
// record comes first. Every target checks the user's right before opening anything. Main thread.
//
// Also four readers of a typed value at a path inside a JSON document ("a.b[2]": member names
// compared exactly, array indexes from 0; an empty path is the value itself).

#include "platform/Guid.h"
#include "platform/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>

struct TTdbElementAffiche;

// One target offered by the menu of an element.
struct TTdbExploration {
    QString Cible; // "documents" or "fiche"
    QString Texte; // the menu caption
};

// The targets of an element and of one row of its last result (-1 for none), in menu order.
QList<TTdbExploration> ListeExplorations(const TTdbElementAffiche *AElement, int ALigne);
// What a double click runs: the first target, or empty (none, or the element's "aucune").
QString ExplorationParDefaut(const TTdbElementAffiche *AElement, int ALigne);
// Runs a target; a failure shows "L'exploration n'a pas abouti :" and its message.
void LancerExploration(const TTdbElementAffiche *AElement, int ALigne, const QString &ACible);
// A new list of sales documents over the element's period, narrowed to the row.
void ExplorerDocuments(const TTdbElementAffiche *AElement, int ALigne);
// The record of the row's third party or article.
void ExplorerFiche(const TTdbElementAffiche *AElement, int ALigne);

// The element's axis in lower case, "total" when it has none.
QString AxeExploration(const TTdbElementAffiche *AElement);
// The key of a row of the last result; empty outside the result and for the "~autres" row.
QString CleLigne(const TTdbElementAffiche *AElement, int ALigne);
// A key written without braces read as a GUID; false for an empty or unreadable text.
bool CleGuid(const QString &ATexte, TGUID &AGuid);
// "tiers", "article" or empty: which record the row's key opens.
QString CibleFiche(const TTdbElementAffiche *AElement, int ALigne);

// The readers: false (and the out value reset) when the path finds nothing or the value found
// does not convert. JsonLireTableau gives the array inside the document, not a copy.
bool JsonLireEntier(const TJsonValue *AValeur, const QString &AChemin, int &AResultat);
bool JsonLireBooleen(const TJsonValue *AValeur, const QString &AChemin, bool &AResultat);
bool JsonLireTexte(const TJsonValue *AValeur, const QString &AChemin, QString &AResultat);
bool JsonLireTableau(const TJsonValue *AValeur, const QString &AChemin, const TJsonValue *&AResultat);
