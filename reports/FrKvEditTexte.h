#pragma once
// The manager of models whose content is a text (export scripts, user lists): the model manager
// frame whose "Editer" opens the focused model's text in the modal text editor, whose save writes
// the text back (file and stored copy), re-reads the parameters from it and saves the model, and
// whose pop-up menu begins with "Nouveau", a new model of the family opened at once. It has no
// window of its own: the managers of each family derive from it.

#include "reports/FrKvCollection.h"

class QAction;
class TDataScriptTexte;
class Tkv7SynEdit;

class TFrKvEditTexte : public TFrKvCollection {
public:
    explicit TFrKvEditTexte(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});

    // Opens the focused model's text in the modal editor; the tree is reloaded once after the
    // editor closes when the text was saved meanwhile.
    void EditerModele() override;
    // A new model titled "Nouveau" in the focused class, saved at once and opened.
    void Nouveau();
    // The menu's enabled state as it opens: the collection's rules, then "Nouveau" enabled with
    // "Ajouter depuis des fichiers...". Descendants add their own after calling this.
    void ActualiserMenu() override;

    QAction *mnNouveau() const { return FmnNouveau; }
    // The model whose text the editor shows (none outside an edit), and whether it was saved.
    TDataScriptTexte *Edite() const { return FEdite; }
    bool Enregistre() const { return FEnregistre; }

protected:
    // The editor's save command: writes the text into FEdite and its parameters into the dossier.
    void EnregistrerTexte(Tkv7SynEdit &AEditeur);

private:
    QAction *FmnNouveau = nullptr;
    TDataScriptTexte *FEdite = nullptr;
    bool FEnregistre = false;
};
