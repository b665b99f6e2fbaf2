#pragma once
// What the payroll lists' filter rows share: an editor with its caption above it.

#include <QtCore/QString>

class QLabel;
class QWidget;
class TLayoutGroup;

// Adds to ALigne a borderless column holding a label ("lb" + the editor's name) above AEditeur;
// answers the label.
QLabel *AjouterFiltrePaie(TLayoutGroup *ALigne, QWidget *AEditeur, const QString &ALegende);
