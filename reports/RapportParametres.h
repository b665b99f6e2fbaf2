#pragma once
// The values a user enters before a stored model runs: one labelled input per parameter of the
// model, chosen by the parameter's type, holding the typed value as the user edits it, and giving
// it on as report variables, as SQL literals and as texts to store back into the model. With a
// filter scope (user lists), the last values are kept in the window's per-user settings.

#include "reports/DataScript.h"
#include "reports/TypesParam.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <vector>

class QObject;
class QWidget;
class TLayoutGroup;
class TLayoutItem;
class TRptReport;
class Tkv7PropertiesStore;

// One parameter held: Value is null, a double, an integer, a QDateTime or a text.
struct TParamSaisi {
    QString Name; // trimmed, upper case
    int TypeParam = 0;
    const TCategorieParam *Cat = nullptr;
    QString TitreParam; // report variable of the chosen value's caption (made unique)
    QVariant Value;
    QString TitreValue;
    QStringList Codes; // the code of each entry of a drop-down list
    QPointer<TLayoutItem> Item;
    QPointer<QWidget> Editeur;
};

class TRapportParametres {
public:
    // AImposedFilters: lines "NAME=value" that override the stored filters (null for none).
    TRapportParametres(TLayoutGroup *AGroupe, QObject *AOwner, Tkv7PropertiesStore *APropStore,
                       const QString &AFilterScope, const QStringList *AImposedFilters);
    ~TRapportParametres();
    TRapportParametres(const TRapportParametres &) = delete;
    TRapportParametres &operator=(const TRapportParametres &) = delete;

    void Ajouter(const TDataParamRap &AParam);
    void AjouterTout(const std::vector<TDataParamRap> &AParams);
    void Vider();
    int Count() const { return int(FParams.size()); }
    QString Nom(int I) const { return FParams.at(size_t(I)).Name; }
    const TParamSaisi &Param(int I) const { return FParams.at(size_t(I)); }
    bool TrouverValeur(const QString &AName, QVariant &AValeur) const;
    QString GetValStr(int I) const;
    QString ValStr(int I) const { return GetValStr(I); }
    QString ValeurSql(int I) const;
    void AppliquerAuRapport(TRptReport &AReport) const;
    void ValeursSaisies(QStringList &ANoms, QStringList &AValeurs) const;
    void SaveWindowFilters() const;

    // Raised with the parameter set after every change of a value by the user.
    std::function<void(TRapportParametres *sender)> OnChange;

private:
    void CreerSaisieNombre(TParamSaisi &AP, int AIndex, const QString &ATexte);
    void CreerSaisieDate(TParamSaisi &AP, int AIndex, const QString &ATexte);
    void CreerSaisieTexte(TParamSaisi &AP, int AIndex, const QString &ATexte);
    void CreerListe(TParamSaisi &AP, int AIndex, const QString &ATexte);
    void CreerGrille(TParamSaisi &AP, int AIndex, const QString &ATexte);
    void CreerAvis(TParamSaisi &AP);
    void Changer();

    TLayoutGroup *FGroupe;
    QObject *FOwner;
    QPointer<Tkv7PropertiesStore> FPropStore;
    std::vector<TParamSaisi> FParams;
    QString FFilterScope;
    QStringList FImposedFilters;
    bool FAvecImposes = false;
    int FRemplissage = 0; // > 0 while the code fills an input
};

// A drop-down code as a value: null when empty, an integer when it reads as one, else the text.
QVariant ValeurDeCode(const QString &ACode);
