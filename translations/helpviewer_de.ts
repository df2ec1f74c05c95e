<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AddressWidget</name>
    <message>
        <source>Address: </source>
        <translation>Adresse: </translation>
    </message>
    <message>
        <source>Page address</source>
        <translation>Seitenadresse</translation>
    </message>
    <message>
        <source>The address of the help page shown; it can be copied but not edited</source>
        <translation>Die Adresse der angezeigten Hilfeseite; sie lässt sich kopieren, aber nicht bearbeiten</translation>
    </message>
    <message>
        <source>---Address Shown Here---</source>
        <translation>---Hier steht die Adresse---</translation>
    </message>
</context>
<context>
    <name>ExportNotice</name>
    <message>
        <source>Export result</source>
        <translation>Ergebnis des Exports</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <source>Exported to %1, but no program could be found to open it.</source>
        <translation>Exportiert nach %1, aber es wurde kein Programm gefunden, um die Datei zu öffnen.</translation>
    </message>
    <message>
        <source>Could not open the folder %1.</source>
        <translation>Der Ordner %1 konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>No mail program could be found to write to %1.</source>
        <translation>Es wurde kein E-Mail-Programm gefunden, um an %1 zu schreiben.</translation>
    </message>
    <message>
        <source>No program could be found to open %1.</source>
        <translation>Es wurde kein Programm gefunden, um %1 zu öffnen.</translation>
    </message>
    <message>
        <source>No web browser could be found to open %1.</source>
        <translation>Es wurde kein Webbrowser gefunden, um %1 zu öffnen.</translation>
    </message>
</context>
<context>
    <name>HelpNotFoundPage</name>
    <message>
        <source>The help could not be found</source>
        <translation>Die Hilfe wurde nicht gefunden</translation>
    </message>
    <message>
        <source>This help topic could not be found</source>
        <translation>Dieses Hilfethema wurde nicht gefunden</translation>
    </message>
    <message>
        <source>The help viewer looked for the help here:</source>
        <translation>Die Hilfeanzeige hat die Hilfe hier gesucht:</translation>
    </message>
    <message>
        <source>The help viewer looked for the topic here:</source>
        <translation>Die Hilfeanzeige hat das Thema hier gesucht:</translation>
    </message>
    <message>
        <source>The help may not be installed, or it has been moved or removed. Reinstall the help, or tell your administrator that it is missing.</source>
        <translation>Die Hilfe ist vielleicht nicht installiert oder wurde verschoben oder entfernt. Installieren Sie die Hilfe neu, oder teilen Sie Ihrem Administrator mit, dass sie fehlt.</translation>
    </message>
    <message>
        <source>The help may be incomplete. Go back or to the home topic to read on; to get the topic, reinstall the help, or tell your administrator that it is missing.</source>
        <translation>Die Hilfe ist vielleicht unvollständig. Gehen Sie zurück oder zum Startthema, um weiterzulesen; um das Thema zu erhalten, installieren Sie die Hilfe neu, oder teilen Sie Ihrem Administrator mit, dass es fehlt.</translation>
    </message>
</context>
<context>
    <name>HelpViewerActions</name>
    <message>
        <source>&amp;Action</source>
        <translation>&amp;Aktion</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Help Viewer Tools</source>
        <translation>Werkzeuge der Hilfeanzeige</translation>
    </message>
    <message>
        <source>Prevent &amp;Dynamic Updates</source>
        <translation>&amp;Dynamische Aktualisierung verhindern</translation>
    </message>
    <message>
        <source>Prevent Help From Updating Dynamically</source>
        <translation>Verhindern, dass sich die Hilfe von selbst aktualisiert</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>Move Back In History</source>
        <translation>Im Verlauf zurückgehen</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Vorwärts</translation>
    </message>
    <message>
        <source>Move Forward In History</source>
        <translation>Im Verlauf vorwärtsgehen</translation>
    </message>
    <message>
        <source>Home &amp;Topic</source>
        <translation>S&amp;tartthema</translation>
    </message>
    <message>
        <source>Show Default Help Topic</source>
        <translation>Standard-Hilfethema anzeigen</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>Dr&amp;ucken</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>&amp;Export PDF</source>
        <translation>&amp;PDF exportieren</translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation>PDF exportieren</translation>
    </message>
    <message>
        <source>&amp;Reset Zoom</source>
        <translation>Zoom zu&amp;rücksetzen</translation>
    </message>
    <message>
        <source>Reset Zoom</source>
        <translation>Zoom zurücksetzen</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>&amp;Find In Page</source>
        <translation>In Seite &amp;suchen</translation>
    </message>
    <message>
        <source>Find In Page</source>
        <translation>In Seite suchen</translation>
    </message>
    <message>
        <source>&amp;Show Address</source>
        <translation>&amp;Adresse anzeigen</translation>
    </message>
    <message>
        <source>Show Address</source>
        <translation>Adresse anzeigen</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber...</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
</context>
<context>
    <name>HelpViewerWidget</name>
    <message>
        <source>Help topic</source>
        <translation>Hilfethema</translation>
    </message>
    <message>
        <source>The help page shown</source>
        <translation>Die angezeigte Hilfeseite</translation>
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
        <translation>Link im &amp;E-Mail-Programm öffnen</translation>
    </message>
    <message>
        <source>Open Link in Web &amp;Browser</source>
        <translation>Link im Web&amp;browser öffnen</translation>
    </message>
</context>
<context>
    <name>LinkTarget</name>
    <message>
        <source>Opens in the web browser: %1</source>
        <translation>Öffnet im Webbrowser: %1</translation>
    </message>
    <message>
        <source>Opens in the mail program: %1</source>
        <translation>Öffnet im E-Mail-Programm: %1</translation>
    </message>
    <message>
        <source>Opens in another program: %1</source>
        <translation>Öffnet in einem anderen Programm: %1</translation>
    </message>
    <message>
        <source>Refused, not opened: %1</source>
        <translation>Abgelehnt, nicht geöffnet: %1</translation>
    </message>
</context>
<context>
    <name>OutputController</name>
    <message>
        <source>Wait For Print or Export To Finish</source>
        <translation>Warten, bis Drucken oder Export fertig ist</translation>
    </message>
    <message>
        <source>Another print or export operation is already active. Please wait until that operation completes before starting another.</source>
        <translation>Ein anderer Druck- oder Exportvorgang läuft bereits. Bitte warten Sie, bis er abgeschlossen ist, bevor Sie einen weiteren starten.</translation>
    </message>
    <message>
        <source>Export to PDF Failed</source>
        <translation>PDF-Export fehlgeschlagen</translation>
    </message>
    <message>
        <source>Could not export the current page.</source>
        <translation>Die aktuelle Seite konnte nicht exportiert werden.</translation>
    </message>
</context>
<context>
    <name>OutputJob</name>
    <message>
        <source>Exported Help</source>
        <translation>Exportierte Hilfe</translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation>PDF exportieren</translation>
    </message>
    <message>
        <source>PDF Files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
</context>
<context>
    <name>SearchWidget</name>
    <message>
        <source>--Enter Search Term--</source>
        <translation>--Suchbegriff eingeben--</translation>
    </message>
    <message>
        <source>Search term</source>
        <translation>Suchbegriff</translation>
    </message>
    <message>
        <source>The text to find in the page; matches are marked as you type</source>
        <translation>Der Text, der in der Seite gesucht wird; Treffer werden schon beim Tippen markiert</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Vorheriger</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Vorherigen Treffer suchen</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Nächster</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Nächsten Treffer suchen</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>Case sensitive search</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>When checked, only text in the same upper and lower case matches</source>
        <translation>Wenn angekreuzt, trifft nur Text mit gleicher Groß- und Kleinschreibung</translation>
    </message>
    <message>
        <source>Toggle Case Sensitive Search</source>
        <translation>Groß-/Kleinschreibung beachten ein/aus</translation>
    </message>
    <message>
        <source>Find in page: </source>
        <translation>In Seite suchen: </translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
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
        <translation>Ein früheres Thema wartet noch: %1</translation>
    </message>
    <message>
        <source>A topic for your current context is waiting: %1</source>
        <translation>Ein Thema zu Ihrem aktuellen Kontext wartet: %1</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Show the waiting topic now</source>
        <translation>Das wartende Thema jetzt anzeigen</translation>
    </message>
    <message>
        <source>Hide this bar; the topic goes on waiting</source>
        <translation>Diese Leiste ausblenden; das Thema wartet weiter</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
</TS>
