#pragma once
// What the payroll pages with a record and its rows share (pay models and their formula lines,
// constants and their dated values, scales and their dated brackets): the rows are edited in a
// grid, kept in the detail dataset's cache and written only when the page is saved, after the
// record and in a transaction of their own. A new record has its client GUID from the start, so
// rows can be entered before its first save.
//
// Why two transactions: each dataset clears its cache when it applies. Were the record and its
// rows written in one outer transaction, a failure of the rows after the record's dataset had
// applied would lose the record's input. Here a failure of the rows leaves the record saved and
// the rows cached, the page still modified, and the next save writes them.

#include "framework/FrBaseFiche.h"

#include <QtCore/QString>
#include <functional>

class TDataSource;
class TFrBaseFiche;
class TGridTableView;
class TKvPgDataSet;
class QWidget;

class TPaieMaitreDetail {
public:
    // ALien: the detail's column (and SELECT parameter) that holds the record's id;
    // ACompteurDataChg: the page's counter of changes made by code.
    TPaieMaitreDetail(TFrBaseFiche &AFiche, TKvPgDataSet &AMaitre, TKvPgDataSet &ADetail,
                      const QString &ALien, int &ACompteurDataChg);
    TPaieMaitreDetail(const TPaieMaitreDetail &) = delete;
    TPaieMaitreDetail &operator=(const TPaieMaitreDetail &) = delete;

    // The rows' grid as these pages show it: appending and inserting allowed, deletion confirmed,
    // row indicator, no grouping box, texts cut with an ellipsis, and a navigator without the
    // insert, edit and refresh buttons. Columns are the caller's.
    TGridTableView *CreerGrille(QWidget *AParent, const QString &ANom, const QString &ATexteVide);
    TGridTableView *Grille() const { return FGrille; }

    // The detail's rows of the record shown (none for a new record), read again from the dossier.
    void ChargerDetail();
    // True while the record is read again after its own save: the cached rows are not yet
    // written and must not be reloaded.
    bool RelectureApresSauvegarde() const { return FSauvegarde > 0; }
    // The detail is open and holds cached changes or a row being edited.
    bool DetailEnAttente() const;
    // The five steps of the save: the row being edited is posted (its checks may stop the save
    // before anything is written), the record is saved by ASauverMaitre, then the cached rows
    // are written in their own transaction. Answers whether it succeeded; on failure the page
    // parameters' flgError is set.
    bool Sauver(const std::function<bool()> &ASauverMaitre);
    // The close query: ABase (which may ask whether to save); when the window may close and
    // the page is no longer modified, the cached rows are dropped.
    void Annuler(TCloseAction &Action, const std::function<void(TCloseAction &)> &ABase);

private:
    TFrBaseFiche &FFiche;
    TKvPgDataSet &FMaitre;
    TKvPgDataSet &FDetail;
    QString FLien;
    int &FCompteurDataChg;
    TGridTableView *FGrille = nullptr;
    int FSauvegarde = 0;
};
