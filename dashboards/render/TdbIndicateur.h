#pragma once
// What the dashboard's cards, alerts and windows share without widgets: the split of a server
// error into a one-line message and its detail, the colour of an indicator against its thresholds
// or its objective, the ratio to an objective and the sign written before a positive number.

#include "dashboards/definition/TdbConfig.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

// AShort: the first meaningful line without its "ERREUR:", "ERROR:" and "FATAL:" prefixes;
// ADetail: every line up to the first "CONTEXT" one, trimmed, joined by CR LF.
void SeparerMessageErreur(const QString &AMessage, QString &AShort, QString &ADetail);

// AValeur ÷ AObjectif when both are numbers and the objective exceeds 0.005; NaN otherwise.
double RatioObjectif(const QVariant &AValeur, const QVariant &AObjectif);

// Without objective: the thresholds' colour of the value (none without thresholds or value);
// with one: the colour of the ratio value ÷ objective, returned in ARatio (NaN when there is none).
TTdbCouleur CouleurIndicateur(const TTdbElement &AElement, bool APlusMieux, bool AAvecObjectif,
                              const QVariant &AValeur, const QVariant &AObjectif, double &ARatio);

// "+" above 0, empty otherwise (a negative number writes its own minus).
QString Signe(double ANombre);

// Null, invalid or a value that is not a number.
bool EstNulTdb(const QVariant &AValeur);
