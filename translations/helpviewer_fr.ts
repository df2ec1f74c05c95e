<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>AddressWidget</name>
    <message>
        <source>Address: </source>
        <translation>Adresse : </translation>
    </message>
    <message>
        <source>Page address</source>
        <translation>Adresse de la page</translation>
    </message>
    <message>
        <source>The address of the help page shown; it can be copied but not edited</source>
        <translation>L’adresse de la page d’aide affichée ; elle peut être copiée mais pas modifiée</translation>
    </message>
    <message>
        <source>---Address Shown Here---</source>
        <translation>---L’adresse s’affiche ici---</translation>
    </message>
</context>
<context>
    <name>ExportNotice</name>
    <message>
        <source>Export result</source>
        <translation>Résultat de l’exportation</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exporté vers %1</translation>
    </message>
    <message>
        <source>Exported to %1, but no program could be found to open it.</source>
        <translation>Exporté vers %1, mais aucun programme n’a été trouvé pour l’ouvrir.</translation>
    </message>
    <message>
        <source>Could not open the folder %1.</source>
        <translation>Impossible d’ouvrir le dossier %1.</translation>
    </message>
    <message>
        <source>No mail program could be found to write to %1.</source>
        <translation>Aucun programme de messagerie n’a été trouvé pour écrire à %1.</translation>
    </message>
    <message>
        <source>No program could be found to open %1.</source>
        <translation>Aucun programme n’a été trouvé pour ouvrir %1.</translation>
    </message>
    <message>
        <source>No web browser could be found to open %1.</source>
        <translation>Aucun navigateur web n’a été trouvé pour ouvrir %1.</translation>
    </message>
</context>
<context>
    <name>HelpNotFoundPage</name>
    <message>
        <source>The help could not be found</source>
        <translation>L’aide est introuvable</translation>
    </message>
    <message>
        <source>This help topic could not be found</source>
        <translation>Ce sujet d’aide est introuvable</translation>
    </message>
    <message>
        <source>The help viewer looked for the help here:</source>
        <translation>La visionneuse d’aide a cherché l’aide ici :</translation>
    </message>
    <message>
        <source>The help viewer looked for the topic here:</source>
        <translation>La visionneuse d’aide a cherché le sujet ici :</translation>
    </message>
    <message>
        <source>The help may not be installed, or it has been moved or removed. Reinstall the help, or tell your administrator that it is missing.</source>
        <translation>L’aide n’est peut-être pas installée, ou elle a été déplacée ou supprimée. Réinstallez l’aide, ou signalez son absence à votre administrateur.</translation>
    </message>
    <message>
        <source>The help may be incomplete. Go back or to the home topic to read on; to get the topic, reinstall the help, or tell your administrator that it is missing.</source>
        <translation>L’aide est peut-être incomplète. Revenez en arrière ou au sujet d’accueil pour poursuivre la lecture ; pour obtenir le sujet, réinstallez l’aide, ou signalez son absence à votre administrateur.</translation>
    </message>
</context>
<context>
    <name>HelpViewerActions</name>
    <message>
        <source>&amp;Action</source>
        <translation>&amp;Actions</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;ide</translation>
    </message>
    <message>
        <source>Help Viewer Tools</source>
        <translation>Outils de l’afficheur d’aide</translation>
    </message>
    <message>
        <source>Prevent &amp;Dynamic Updates</source>
        <translation>Empêcher les mises à jour &amp;dynamiques</translation>
    </message>
    <message>
        <source>Prevent Help From Updating Dynamically</source>
        <translation>Empêcher l’aide de se mettre à jour d’elle-même</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Précédent</translation>
    </message>
    <message>
        <source>Move Back In History</source>
        <translation>Reculer dans l’historique</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Suivant</translation>
    </message>
    <message>
        <source>Move Forward In History</source>
        <translation>Avancer dans l’historique</translation>
    </message>
    <message>
        <source>Home &amp;Topic</source>
        <translation>Sujet d’&amp;accueil</translation>
    </message>
    <message>
        <source>Show Default Help Topic</source>
        <translation>Afficher le sujet d’aide par défaut</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Imprimer</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>&amp;Export PDF</source>
        <translation>&amp;Exporter en PDF</translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation>Exporter en PDF</translation>
    </message>
    <message>
        <source>&amp;Reset Zoom</source>
        <translation>&amp;Réinitialiser le zoom</translation>
    </message>
    <message>
        <source>Reset Zoom</source>
        <translation>Réinitialiser le zoom</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Zoom a&amp;vant</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom avant</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>&amp;Zoom arrière</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom arrière</translation>
    </message>
    <message>
        <source>&amp;Find In Page</source>
        <translation>Rec&amp;hercher dans la page</translation>
    </message>
    <message>
        <source>Find In Page</source>
        <translation>Rechercher dans la page</translation>
    </message>
    <message>
        <source>&amp;Show Address</source>
        <translation>Affi&amp;cher l’adresse</translation>
    </message>
    <message>
        <source>Show Address</source>
        <translation>Afficher l’adresse</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>À propos...</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
</context>
<context>
    <name>HelpViewerWidget</name>
    <message>
        <source>Help topic</source>
        <translation>Sujet d’aide</translation>
    </message>
    <message>
        <source>The help page shown</source>
        <translation>La page d’aide affichée</translation>
    </message>
    <message>
        <source>Zoom %1 %</source>
        <translation>Zoom %1 %</translation>
    </message>
    <message>
        <source>%1 %</source>
        <comment>zoom level</comment>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Open Link in &amp;Mail Program</source>
        <translation>Ouvrir le lien dans la &amp;messagerie</translation>
    </message>
    <message>
        <source>Open Link in Web &amp;Browser</source>
        <translation>Ouvrir le lien dans le &amp;navigateur web</translation>
    </message>
</context>
<context>
    <name>LinkTarget</name>
    <message>
        <source>Opens in the web browser: %1</source>
        <translation>Ouvre dans le navigateur web : %1</translation>
    </message>
    <message>
        <source>Opens in the mail program: %1</source>
        <translation>Ouvre dans le programme de messagerie : %1</translation>
    </message>
    <message>
        <source>Opens in another program: %1</source>
        <translation>Ouvre dans un autre programme : %1</translation>
    </message>
    <message>
        <source>Refused, not opened: %1</source>
        <translation>Refusé, non ouvert : %1</translation>
    </message>
</context>
<context>
    <name>OutputController</name>
    <message>
        <source>Wait For Print or Export To Finish</source>
        <translation>Attendre la fin de l’impression ou de l’export</translation>
    </message>
    <message>
        <source>Another print or export operation is already active. Please wait until that operation completes before starting another.</source>
        <translation>Une autre impression ou un autre export est déjà en cours. Veuillez attendre la fin de cette opération avant d’en lancer une autre.</translation>
    </message>
    <message>
        <source>Export to PDF Failed</source>
        <translation>Échec de l’export en PDF</translation>
    </message>
    <message>
        <source>Could not export the current page.</source>
        <translation>Impossible d’exporter la page actuelle.</translation>
    </message>
</context>
<context>
    <name>OutputJob</name>
    <message>
        <source>Exported Help</source>
        <translation>Aide exportée</translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation>Exporter en PDF</translation>
    </message>
    <message>
        <source>PDF Files (*.pdf)</source>
        <translation>Fichiers PDF (*.pdf)</translation>
    </message>
</context>
<context>
    <name>SearchWidget</name>
    <message>
        <source>--Enter Search Term--</source>
        <translation>--Saisir le texte à rechercher--</translation>
    </message>
    <message>
        <source>Search term</source>
        <translation>Texte recherché</translation>
    </message>
    <message>
        <source>The text to find in the page; matches are marked as you type</source>
        <translation>Le texte à rechercher dans la page ; les occurrences sont marquées pendant la saisie</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Rechercher le précédent</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Rechercher le suivant</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Respecter la casse</translation>
    </message>
    <message>
        <source>Case sensitive search</source>
        <translation>Recherche sensible à la casse</translation>
    </message>
    <message>
        <source>When checked, only text in the same upper and lower case matches</source>
        <translation>Si la case est cochée, seul le texte de même casse (majuscules et minuscules) correspond</translation>
    </message>
    <message>
        <source>Toggle Case Sensitive Search</source>
        <translation>Activer ou désactiver le respect de la casse</translation>
    </message>
    <message>
        <source>Find in page: </source>
        <translation>Rechercher dans la page : </translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Aucune correspondance</translation>
    </message>
    <message>
        <source>Aa</source>
        <comment>short for Case Sensitive</comment>
        <translation>Aa</translation>
    </message>
</context>
<context>
    <name>WaitingTopicBar</name>
    <message>
        <source>An earlier topic is still waiting: %1</source>
        <translation>Un sujet précédent attend encore : %1</translation>
    </message>
    <message>
        <source>A topic for your current context is waiting: %1</source>
        <translation>Un sujet pour votre contexte actuel attend : %1</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Show the waiting topic now</source>
        <translation>Afficher maintenant le sujet en attente</translation>
    </message>
    <message>
        <source>Hide this bar; the topic goes on waiting</source>
        <translation>Masquer cette barre ; le sujet reste en attente</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
</TS>
