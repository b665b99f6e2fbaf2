/*
 * Builds, fills and places what the set-up wizards share on screen. GrilleAssistant makes a grid
 * view, gives it a memory source and hands it to AjouterColonnesAssistant, which turns the Genre
 * of a column into its editor, value type and editing rights. RemplirGrilleAssistant later finds
 * that source again through SourceAssistant and replaces its rows. The administrator check and its
 * warning text stand apart from the grids and depend on the session alone.
 */
#include "wizards/AssistantsCommun.h"

#include "data/KvSession.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>

// A missing session record ends the test at once, so without one the answer is no and no user is
// read.
bool AssistantAutorise() {
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s && s->InfoUser().FAdministrateur;
}

QString TexteAssistantsReserves() {
    return QString::fromUtf8("Les assistants de mise en place sont réservés aux administrateurs du dossier.");
}

TGridTableView *GrilleAssistant(const char *ANom, const std::vector<TColonneGrilleAssistant> &AColonnes) {
    auto *v = new TGridTableView;
    // The name has to be set before AjouterColonnesAssistant runs, because the column names are
    // built from objectName().
    v->setObjectName(QLatin1String(ANom));
    v->OptionsView().GroupByBox = false;
    v->OptionsData().Appending = false;
    v->OptionsData().Inserting = false;
    v->OptionsData().Deleting = false;
    v->OptionsCustomize().ColumnGrouping = false;
    v->DataController()->SetCustomDataSource(new TGridMemorySource(v));
    AjouterColonnesAssistant(v, AColonnes);
    return v;
}

void AjouterColonnesAssistant(TGridTableView *AView, const std::vector<TColonneGrilleAssistant> &AColonnes) {
    // Numbering goes on from the columns already there: on a grid named grX that has three, the
    // next is grXCol3, so a second call does not repeat the names of the first.
    int n = AView->ColumnCount();
    for (const TColonneGrilleAssistant &c : AColonnes) {
        TGridColumn *col = AView->CreateColumn();
        const bool cache = c.Genre == TGenreColonneAssistant::Cache;
        col->SetName(QStringLiteral("%1Col%2").arg(AView->objectName()).arg(n++));
        col->SetCaption(QString::fromUtf8(c.Titre));
        col->SetFiltering(false);
        col->SetGrouping(false);
        col->SetVisible(!cache);
        col->SetVisibleForCustomization(!cache);
        if (!cache)
            col->SetWidth(c.Largeur);
        switch (c.Genre) {
        case TGenreColonneAssistant::Coche:
            col->SetEditorKind(TGridEditorKind::CheckBox);
            col->SetValueType(TGridValueType::Boolean);
            break;
        case TGenreColonneAssistant::Liste:
        case TGenreColonneAssistant::Libre:
            col->SetEditorKind(c.Genre == TGenreColonneAssistant::Liste ? TGridEditorKind::ComboBox
                                                                        : TGridEditorKind::MRU);
            col->SetValueType(TGridValueType::String);
            break;
        case TGenreColonneAssistant::Saisie:
            col->SetEditorKind(TGridEditorKind::Text);
            col->SetValueType(TGridValueType::String);
            break;
        case TGenreColonneAssistant::Nombre:
            col->SetEditorKind(TGridEditorKind::Spin);
            col->SetValueType(TGridValueType::Integer);
            col->SetAlignment(TGridAlign::Right);
            col->SetHeaderAlignment(TGridAlign::Center);
            col->SetDisplayFormat(QStringLiteral("#,0"));
            col->SetEditing(false);
            col->Properties().ReadOnly = true;
            break;
        case TGenreColonneAssistant::Entier:
        case TGenreColonneAssistant::Decimal:
            col->SetEditorKind(TGridEditorKind::Text);
            col->SetValueType(c.Genre == TGenreColonneAssistant::Entier ? TGridValueType::Integer
                                                                        : TGridValueType::Float);
            col->SetAlignment(TGridAlign::Right);
            if (c.Genre == TGenreColonneAssistant::Decimal)
                col->SetDisplayFormat(QStringLiteral("0.00"));
            break;
        case TGenreColonneAssistant::Texte:
        case TGenreColonneAssistant::Cache:
            col->SetValueType(TGridValueType::String);
            col->SetEditing(false);
            col->Properties().ReadOnly = true;
            break;
        }
    }
}

// Null when the grid's source is of another type.
TGridMemorySource *SourceAssistant(TGridTableView *AView) {
    return dynamic_cast<TGridMemorySource *>(AView->DataController()->CustomDataSource());
}

// The source is used without a null test, so AView must carry a TGridMemorySource, as the views of
// GrilleAssistant do. Values go in by position; a row vector shorter than the others leaves its
// remaining cells unwritten.
void RemplirGrilleAssistant(TGridTableView *AView, const std::vector<std::vector<QVariant>> &ALignes) {
    TGridMemorySource *s = SourceAssistant(AView);
    AView->BeginUpdate();
    s->SetRecordCount(0);
    s->SetRecordCount(int(ALignes.size()));
    for (size_t r = 0; r < ALignes.size(); ++r)
        for (size_t c = 0; c < ALignes[r].size(); ++c)
            s->SetValue(int(r), int(c), ALignes[r][c]);
    s->DataChanged();
    AView->EndUpdate();
}

void CentrerAssistant(QWidget *AFenetre, QWidget *AOwner) {
    if (QScreen *ecran = AOwner ? AOwner->screen() : QGuiApplication::primaryScreen()) {
        const QRect zone = ecran->availableGeometry();
        // The size is cut before the move because the centring uses the final rectangle. With a
        // free area of 1920 x 1040 at the origin, a window of 2000 x 800 becomes 1920 x 800 and
        // lands at (0, 120). Without a screen the window keeps its size and place.
        AFenetre->resize(std::min(AFenetre->width(), zone.width()),
                         std::min(AFenetre->height(), zone.height()));
        AFenetre->move(zone.center() - AFenetre->rect().center());
    }
}
