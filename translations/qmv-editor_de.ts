<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BlockCommands</name>
    <message>
        <source>Front</source>
        <translation>Vorne</translation>
    </message>
    <message>
        <source>Rear</source>
        <translation>Hinten</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Nothing pasted: the clipboard holds no steps</source>
        <translation>Nichts eingefügt: die Zwischenablage enthält keine Schritte</translation>
    </message>
    <message>
        <source>Nothing pasted: &quot;%1&quot; in line %2 is not a step value</source>
        <translation>Nichts eingefügt: „%1“ in Zeile %2 ist kein Schrittwert</translation>
    </message>
    <message>
        <source>Nothing pasted: %1 in line %2 is outside 0..255</source>
        <translation>Nichts eingefügt: %1 in Zeile %2 liegt außerhalb von 0..255</translation>
    </message>
    <message>
        <source>Nothing pasted: line %1 has not as many steps as line 1</source>
        <translation>Nichts eingefügt: Zeile %1 hat nicht so viele Schritte wie Zeile 1</translation>
    </message>
    <message>
        <source>Nothing pasted: the clipboard holds more than %1 lines</source>
        <translation>Nichts eingefügt: die Zwischenablage enthält mehr als %1 Zeilen</translation>
    </message>
    <message>
        <source>Nothing pasted: line %1 holds more than %2 steps</source>
        <translation>Nichts eingefügt: Zeile %1 enthält mehr als %2 Schritte</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Insert Step</source>
        <translation>Schritt einfügen</translation>
    </message>
    <message>
        <source>Remove Step</source>
        <translation>Schritt entfernen</translation>
    </message>
    <message>
        <source>Transpose</source>
        <translation>Transponieren</translation>
    </message>
    <message>
        <source>Not transposed: the note at step %1 of %2 would leave C..e&apos;&apos;</source>
        <translation>Nicht transponiert: die Note bei Schritt %1 von %2 würde C..e&apos;&apos; verlassen</translation>
    </message>
</context>
<context>
    <name>ErrorTexts</name>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MB</source>
        <translation>%1 ist größer als %2 MB</translation>
    </message>
    <message>
        <source>cannot read &apos;%1&apos;: %2</source>
        <translation>„%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot write &apos;%1&apos;: %2</source>
        <translation>„%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Kann nicht nach %1 schreiben</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist keine gültige ganze Zahl</translation>
    </message>
    <message>
        <source>%1 is not a song of the Q-MV Soundfile Editor (it looks like Sun audio)</source>
        <translation>%1 ist kein Song des Q-MV Soundfile Editors (es sieht nach Sun-Audio aus)</translation>
    </message>
    <message>
        <source>%1 is not a song of the Q-MV Soundfile Editor</source>
        <translation>%1 ist kein Song des Q-MV Soundfile Editors</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1: pattern_%2, value %3: %4</source>
        <translation>%1: pattern_%2, Wert %3: %4</translation>
    </message>
    <message>
        <source>it is not a Standard MIDI File: it does not begin with &quot;MThd&quot;</source>
        <translation>sie ist keine Standard-MIDI-Datei: sie beginnt nicht mit „MThd“</translation>
    </message>
    <message>
        <source>the file ends within the head of a chunk at byte %1</source>
        <translation>die Datei endet im Kopf eines Chunks bei Byte %1</translation>
    </message>
    <message>
        <source>the chunk at byte %1 is longer than the file</source>
        <translation>der Chunk bei Byte %1 ist länger als die Datei</translation>
    </message>
    <message>
        <source>the header chunk holds %1 bytes, fewer than the 6 it needs</source>
        <translation>der Kopf-Chunk enthält %1 Bytes, weniger als die 6, die er braucht</translation>
    </message>
    <message>
        <source>it is of format %1; only formats 0 and 1 hold one song</source>
        <translation>sie hat das Format %1; nur die Formate 0 und 1 enthalten einen einzelnen Song</translation>
    </message>
    <message>
        <source>its header gives no ticks to count time in</source>
        <translation>ihr Kopf gibt keine Ticks an, in denen die Zeit gezählt wird</translation>
    </message>
    <message>
        <source>its header counts %1 tracks, but the file holds %2</source>
        <translation>ihr Kopf zählt %1 Spuren, aber die Datei enthält %2</translation>
    </message>
    <message>
        <source>track %1: %2</source>
        <translation>Spur %1: %2</translation>
    </message>
    <message>
        <source>an event runs past the end of its track</source>
        <translation>ein Ereignis reicht über das Ende seiner Spur hinaus</translation>
    </message>
    <message>
        <source>a variable-length number at byte %1 is longer than four bytes</source>
        <translation>eine Zahl variabler Länge bei Byte %1 ist länger als vier Bytes</translation>
    </message>
    <message>
        <source>a running status at byte %1 with no status before it</source>
        <translation>ein Running Status bei Byte %1 ohne einen Status davor</translation>
    </message>
    <message>
        <source>byte %1 holds the status %2, which a file cannot hold</source>
        <translation>Byte %1 enthält den Status %2, den eine Datei nicht enthalten kann</translation>
    </message>
    <message>
        <source>the data byte at byte %1 has its top bit set</source>
        <translation>beim Datenbyte an Byte %1 ist das oberste Bit gesetzt</translation>
    </message>
    <message>
        <source>cannot make the folder %1 private: %2</source>
        <translation>der Ordner %1 kann nicht privat gemacht werden: %2</translation>
    </message>
    <message>
        <source>cannot make the folder %1: %2</source>
        <translation>der Ordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>cannot make a new copy in %1</source>
        <translation>in %1 kann keine neue Kopie angelegt werden</translation>
    </message>
    <message>
        <source>this machine&apos;s sound library (libsndfile) has no %1 encoder</source>
        <translation>die Klangbibliothek dieses Rechners (libsndfile) hat keinen Encoder für %1</translation>
    </message>
    <message>
        <source>cannot resample the sound: %1</source>
        <translation>der Klang kann nicht neu abgetastet werden: %1</translation>
    </message>
    <message>
        <source>%1 holds at most %2 channels</source>
        <translation>%1 fasst höchstens %2 Kanäle</translation>
    </message>
</context>
<context>
    <name>KeysDialog</name>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Clear Song</source>
        <translation>Song &amp;leeren</translation>
    </message>
    <message>
        <source>&amp;End the Track Here</source>
        <translation>Spur hier &amp;beenden</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>C&amp;opy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Pa&amp;ste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Lö&amp;schen</translation>
    </message>
    <message>
        <source>Select A&amp;ll</source>
        <translation>Alles &amp;markieren</translation>
    </message>
    <message>
        <source>&amp;Insert Step</source>
        <translation>Schritt ein&amp;fügen</translation>
    </message>
    <message>
        <source>Insert Step in All Trac&amp;ks</source>
        <translation>Schritt in allen Spuren einfü&amp;gen</translation>
    </message>
    <message>
        <source>Re&amp;move Step</source>
        <translation>Schritt e&amp;ntfernen</translation>
    </message>
    <message>
        <source>Remo&amp;ve Step in All Tracks</source>
        <translation>Schritt in allen Spuren en&amp;tfernen</translation>
    </message>
    <message>
        <source>Tra&amp;nspose</source>
        <translation>Transp&amp;onieren</translation>
    </message>
    <message>
        <source>Semitone &amp;Up</source>
        <translation>Halbton &amp;auf</translation>
    </message>
    <message>
        <source>Semitone &amp;Down</source>
        <translation>Halbton a&amp;b</translation>
    </message>
    <message>
        <source>&amp;Octave Up</source>
        <translation>&amp;Oktave auf</translation>
    </message>
    <message>
        <source>Octave Do&amp;wn</source>
        <translation>Okta&amp;ve ab</translation>
    </message>
    <message>
        <source>Tr&amp;ack Sound...</source>
        <translation>Sp&amp;urklang...</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Load From File...</source>
        <translation>Aus Datei &amp;laden...</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save to &amp;File...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Export Song as WAV...</source>
        <translation>Song als &amp;WAV exportieren...</translation>
    </message>
    <message>
        <source>Export Song as &amp;MIDI...</source>
        <translation>Song als &amp;MIDI exportieren...</translation>
    </message>
    <message>
        <source>&amp;Import MIDI...</source>
        <translation>MIDI &amp;importieren...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Tasten</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Arrows</source>
        <translation>Pfeiltasten</translation>
    </message>
    <message>
        <source>move the edit point a step, or choose the track above or below</source>
        <translation>den Eingabepunkt um einen Schritt bewegen oder die Spur darüber oder darunter wählen</translation>
    </message>
    <message>
        <source>Home, End</source>
        <translation>Pos1, Ende</translation>
    </message>
    <message>
        <source>go to step 0, or to the end of the selected track</source>
        <translation>zu Schritt 0 oder an das Ende der gewählten Spur gehen</translation>
    </message>
    <message>
        <source>Shift+Arrows, Shift+Home, Shift+End</source>
        <translation>Umschalt+Pfeiltasten, Umschalt+Pos1, Umschalt+Ende</translation>
    </message>
    <message>
        <source>select steps from the edit point</source>
        <translation>Schritte vom Eingabepunkt an auswählen</translation>
    </message>
    <message>
        <source>Click a key</source>
        <translation>Klick auf eine Taste</translation>
    </message>
    <message>
        <source>sound the note and enter it at the edit point</source>
        <translation>die Note erklingen lassen und am Eingabepunkt eintragen</translation>
    </message>
    <message>
        <source>Click a cell</source>
        <translation>Klick auf eine Zelle</translation>
    </message>
    <message>
        <source>move the edit point there and choose its track</source>
        <translation>den Eingabepunkt dorthin setzen und ihre Spur wählen</translation>
    </message>
    <message>
        <source>Shift+click, drag</source>
        <translation>Umschalt+Klick, Ziehen</translation>
    </message>
    <message>
        <source>select the steps between two cells</source>
        <translation>die Schritte zwischen zwei Zellen auswählen</translation>
    </message>
    <message>
        <source>Double-click a track</source>
        <translation>Doppelklick auf eine Spur</translation>
    </message>
    <message>
        <source>shape its sound (Track Sound...)</source>
        <translation>ihren Klang formen (Spurklang...)</translation>
    </message>
    <message>
        <source>%1, version %2

Write four-track melodies step by step, hear them, save them as &quot;.snd&quot; files and take them to and from other music programs as MIDI files.</source>
        <translation>%1, Version %2

Vierspurige Melodien Schritt für Schritt schreiben, anhören, als „.snd“-Dateien speichern und als MIDI-Dateien mit anderen Musikprogrammen austauschen.</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Wiedergabe</translation>
    </message>
    <message>
        <source>Play &amp;Song</source>
        <translation>&amp;Song spielen</translation>
    </message>
    <message>
        <source>Play Song from &amp;Here</source>
        <translation>Song ab &amp;hier spielen</translation>
    </message>
    <message>
        <source>Play one &amp;Track</source>
        <translation>&amp;Eine Spur spielen</translation>
    </message>
    <message>
        <source>Play Track from H&amp;ere</source>
        <translation>Spur ab h&amp;ier spielen</translation>
    </message>
    <message>
        <source>Play Sele&amp;ction</source>
        <translation>&amp;Auswahl spielen</translation>
    </message>
    <message>
        <source>St&amp;op</source>
        <translation>St&amp;opp</translation>
    </message>
    <message>
        <source>&amp;Loop</source>
        <translation>Sch&amp;leife</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Umschalt+Tab</translation>
    </message>
    <message>
        <source>go from control to control; the on-screen keyboard is one stop</source>
        <translation>von Bedienelement zu Bedienelement gehen; die Bildschirmtastatur ist ein Halt</translation>
    </message>
    <message>
        <source>Left, Right, Home, End on a key</source>
        <translation>Links, Rechts, Pos1, Ende auf einer Taste</translation>
    </message>
    <message>
        <source>move along the on-screen keyboard</source>
        <translation>auf der Bildschirmtastatur weitergehen</translation>
    </message>
    <message>
        <source>Space, Enter on a key</source>
        <translation>Leertaste, Eingabe auf einer Taste</translation>
    </message>
    <message>
        <source>press it: sound the note and enter it</source>
        <translation>sie drücken: die Note erklingen lassen und eintragen</translation>
    </message>
    <message>
        <source>Export &amp;Tracks...</source>
        <translation>Spuren e&amp;xportieren...</translation>
    </message>
    <message>
        <source>M&amp;ute Track</source>
        <translation>Spur st&amp;umm</translation>
    </message>
    <message>
        <source>Solo T&amp;rack</source>
        <translation>S&amp;pur solo</translation>
    </message>
    <message>
        <source>MIDI &amp;Input</source>
        <translation>MIDI-&amp;Eingang</translation>
    </message>
    <message>
        <source>&amp;All Inputs</source>
        <translation>&amp;Alle Eingänge</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>&amp;Keiner</translation>
    </message>
</context>
<context>
    <name>MidiTrackChoiceDialog</name>
    <message>
        <source>Import MIDI</source>
        <translation>MIDI importieren</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds %2 note tracks. Choose the one that each track of the song takes; drums (channel 10) are left out unless you choose them.</source>
        <translation>„%1“ enthält %2 Notenspuren. Wählen Sie, welche jede Spur des Songs übernimmt; Schlagzeug (Kanal 10) bleibt außen vor, wenn Sie es nicht wählen.</translation>
    </message>
    <message>
        <source>Note tracks of the file</source>
        <translation>Notenspuren der Datei</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Spur</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Noten</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Song track</source>
        <translation>Songspur</translation>
    </message>
    <message>
        <source>&amp;Note tracks of the file:</source>
        <translation>&amp;Notenspuren der Datei:</translation>
    </message>
    <message>
        <source>&amp;Front:</source>
        <translation>&amp;Vorne:</translation>
    </message>
    <message>
        <source>&amp;Rear:</source>
        <translation>&amp;Hinten:</translation>
    </message>
    <message>
        <source>&amp;Left:</source>
        <translation>&amp;Links:</translation>
    </message>
    <message>
        <source>R&amp;ight:</source>
        <translation>&amp;Rechts:</translation>
    </message>
    <message>
        <source>The note track of the file that %1 takes</source>
        <translation>Die Notenspur der Datei, die %1 übernimmt</translation>
    </message>
    <message>
        <source>No track: left empty</source>
        <translation>Keine Spur: bleibt leer</translation>
    </message>
    <message>
        <source>Import the chosen tracks</source>
        <translation>Die gewählten Spuren importieren</translation>
    </message>
    <message>
        <source>Import nothing</source>
        <translation>Nichts importieren</translation>
    </message>
    <message>
        <source>left out</source>
        <translation>ausgelassen</translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>An error of an unknown kind occurred.</source>
        <translation>Ein Fehler unbekannter Art ist aufgetreten.</translation>
    </message>
</context>
<context>
    <name>QMenu</name>
    <message>
        <source>The song &quot;%1&quot; no longer exists; it has been taken off the recent files.</source>
        <translation>Den Song „%1“ gibt es nicht mehr; er wurde aus den zuletzt geöffneten Dateien entfernt.</translation>
    </message>
    <message>
        <source>&amp;Clear Menu</source>
        <translation>Menü &amp;leeren</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Save changes to the song?</source>
        <translation>Änderungen am Song speichern?</translation>
    </message>
    <message>
        <source>The Tone Length &quot;%1&quot; cannot be saved: a comma or a double quote in it would break the sound file.</source>
        <translation>Die Tonlänge „%1“ kann nicht gespeichert werden: ein Komma oder ein doppeltes Anführungszeichen darin würde die Sounddatei zerstören.</translation>
    </message>
    <message>
        <source>The Tone Length &quot;%1&quot; cannot be saved: it is not a whole number, so the sound file could not be loaded again.</source>
        <translation>Die Tonlänge „%1“ kann nicht gespeichert werden: sie ist keine ganze Zahl, und die Sounddatei ließe sich nicht wieder laden.</translation>
    </message>
    <message>
        <source>MIDI files (*.mid *.midi)</source>
        <translation>MIDI-Dateien (*.mid *.midi)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be imported: %2.</source>
        <translation>„%1“ kann nicht importiert werden: %2.</translation>
    </message>
    <message>
        <source>1 note was dropped: a higher note of its track sounds at each of its steps.</source>
        <translation>1 Note wurde weggelassen: an jedem ihrer Schritte klingt eine höhere Note ihrer Spur.</translation>
    </message>
    <message>
        <source>%1 notes were dropped: a higher note of their track sounds at each of their steps.</source>
        <translation>%1 Noten wurden weggelassen: an jedem ihrer Schritte klingt eine höhere Note ihrer Spur.</translation>
    </message>
    <message>
        <source>1 note was moved by whole octaves into C..e&apos;&apos;.</source>
        <translation>1 Note wurde um ganze Oktaven in C..e&apos;&apos; verschoben.</translation>
    </message>
    <message>
        <source>%1 notes were moved by whole octaves into C..e&apos;&apos;.</source>
        <translation>%1 Noten wurden um ganze Oktaven in C..e&apos;&apos; verschoben.</translation>
    </message>
    <message>
        <source>1 note was cut: it reaches past step 249.</source>
        <translation>1 Note wurde gekürzt: sie reicht über Schritt 249 hinaus.</translation>
    </message>
    <message>
        <source>%1 notes were cut: they reach past step 249.</source>
        <translation>%1 Noten wurden gekürzt: sie reichen über Schritt 249 hinaus.</translation>
    </message>
    <message>
        <source>The song holds the file&apos;s notes, but:</source>
        <translation>Der Song enthält die Noten der Datei, aber:</translation>
    </message>
    <message>
        <source>Export Song as MIDI</source>
        <translation>Song als MIDI exportieren</translation>
    </message>
    <message>
        <source>Import MIDI</source>
        <translation>MIDI importieren</translation>
    </message>
    <message>
        <source>WAV, stereo (*.wav)</source>
        <translation>WAV, Stereo (*.wav)</translation>
    </message>
    <message>
        <source>WAV, four channels (*.wav)</source>
        <translation>WAV, vier Kanäle (*.wav)</translation>
    </message>
    <message>
        <source>Export Song as WAV</source>
        <translation>Song als WAV exportieren</translation>
    </message>
    <message>
        <source>Tone Length</source>
        <translation>Tonlänge</translation>
    </message>
    <message>
        <source>Sine</source>
        <translation>Sinus</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Dreieck</translation>
    </message>
    <message>
        <source>Sawtooth</source>
        <translation>Sägezahn</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Rauschen</translation>
    </message>
    <message>
        <source>Left out: %1.</source>
        <translation>Ausgelassen: %1.</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>Vorne</translation>
    </message>
    <message>
        <source>Rear</source>
        <translation>Hinten</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>%1 (drums)</source>
        <translation>%1 (Schlagzeug)</translation>
    </message>
    <message>
        <source>track %1, channel %2</source>
        <translation>Spur %1, Kanal %2</translation>
    </message>
    <message>
        <source>track %1 &quot;%2&quot;, channel %3</source>
        <translation>Spur %1 „%2“, Kanal %3</translation>
    </message>
    <message>
        <source>%1: 1 note</source>
        <translation>%1: 1 Note</translation>
    </message>
    <message>
        <source>%1: %2 notes</source>
        <translation>%1: %2 Noten</translation>
    </message>
    <message>
        <source>FLAC, stereo (*.flac)</source>
        <translation>FLAC, Stereo (*.flac)</translation>
    </message>
    <message>
        <source>Ogg Vorbis, stereo (*.ogg)</source>
        <translation>Ogg Vorbis, Stereo (*.ogg)</translation>
    </message>
    <message>
        <source>MP3, stereo (*.mp3)</source>
        <translation>MP3, Stereo (*.mp3)</translation>
    </message>
    <message>
        <source>WAV, one file a track (*.wav)</source>
        <translation>WAV, eine Datei je Spur (*.wav)</translation>
    </message>
    <message>
        <source>FLAC, one file a track (*.flac)</source>
        <translation>FLAC, eine Datei je Spur (*.flac)</translation>
    </message>
    <message>
        <source>Ogg Vorbis, one file a track (*.ogg)</source>
        <translation>Ogg Vorbis, eine Datei je Spur (*.ogg)</translation>
    </message>
    <message>
        <source>MP3, one file a track (*.mp3)</source>
        <translation>MP3, eine Datei je Spur (*.mp3)</translation>
    </message>
    <message>
        <source>Only the tracks heard</source>
        <translation>Nur die hörbaren Spuren</translation>
    </message>
    <message>
        <source>Export Tracks</source>
        <translation>Spuren exportieren</translation>
    </message>
    <message>
        <source>Chord</source>
        <translation>Akkord</translation>
    </message>
</context>
<context>
    <name>SoundNotice</name>
    <message>
        <source>No sound output</source>
        <translation>Keine Tonausgabe</translation>
    </message>
    <message>
        <source>Sound is back</source>
        <translation>Der Ton ist zurück</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>End the Track</source>
        <translation>Spur beenden</translation>
    </message>
    <message>
        <source>Load From File</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>These values of the tracks&apos; sounds cannot be read; the tracks keep the default for them:
%1</source>
        <translation>Diese Werte der Spurklänge können nicht gelesen werden; die Spuren behalten dafür die Vorgabe:
%1</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>Vorne</translation>
    </message>
    <message>
        <source>Rear</source>
        <translation>Hinten</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>rest</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>end</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Current Edit Point:</source>
        <translation>Eingabepunkt:</translation>
    </message>
    <message>
        <source>PlayPos:</source>
        <translation>Spielpos.:</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Tone Length:</source>
        <translation>Tonlänge:</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Clear Song</source>
        <translation>Song leeren</translation>
    </message>
    <message>
        <source>Tone Multiplier</source>
        <translation>Tonfaktor</translation>
    </message>
    <message>
        <source>Play one Track</source>
        <translation>Spur spielen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Q-MV Sounds (*.snd)</source>
        <translation>Q-MV-Sounds (*.snd)</translation>
    </message>
    <message>
        <source>Q-MV Sound Files (*.snd)</source>
        <translation>Q-MV-Sounddateien (*.snd)</translation>
    </message>
    <message>
        <source>Note %1</source>
        <translation>Note %1</translation>
    </message>
    <message>
        <source>Track Sound</source>
        <translation>Spurklang</translation>
    </message>
</context>
<context>
    <name>TGridAccessible</name>
    <message>
        <source>Track</source>
        <translation>Spur</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>Schritt %1</translation>
    </message>
    <message>
        <source>edit point</source>
        <translation>Eingabepunkt</translation>
    </message>
    <message>
        <source>selected</source>
        <translation>ausgewählt</translation>
    </message>
    <message>
        <source>playing</source>
        <translation>wird gespielt</translation>
    </message>
    <message>
        <source>Song</source>
        <translation>Song</translation>
    </message>
</context>
<context>
    <name>TKeyPanel</name>
    <message>
        <source>key %1</source>
        <translation>Taste %1</translation>
    </message>
</context>
<context>
    <name>TMidiKeys</name>
    <message>
        <source>MIDI key (Play &gt; MIDI Input)	enter its note as a typed key does; key 60 is &quot;C&quot;, others move by octaves onto the keyboard; a key pressed while one is held joins its step in the next track down</source>
        <translation>MIDI-Taste (Wiedergabe &gt; MIDI-Eingang)	ihre Note eintragen wie eine getippte Taste; Taste 60 ist „C“, andere rücken um Oktaven auf die Tastatur; eine Taste, die gedrückt wird, während eine andere gehalten ist, kommt zu deren Schritt in der nächsten Spur darunter</translation>
    </message>
    <message>
        <source>MIDI sustain pedal	enter a rest, as &quot;Pause&quot;</source>
        <translation>MIDI-Haltepedal	eine Pause eintragen, wie „Pause“</translation>
    </message>
    <message>
        <source>The chord has more notes than tracks from the selected one down: the notes beyond Right are not entered.</source>
        <translation>Der Akkord hat mehr Noten als Spuren ab der gewählten abwärts: die Noten nach Rechts werden nicht eingetragen.</translation>
    </message>
</context>
<context>
    <name>TSongRecovery</name>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>No recovery copy of the song can be written (%1). Save your work to keep it.</source>
        <translation>Es kann keine Wiederherstellungskopie des Songs geschrieben werden (%1). Speichern Sie Ihre Arbeit, um sie zu behalten.</translation>
    </message>
    <message>
        <source>The recovery copy of &quot;%1&quot; from %2 is damaged and cannot be recovered (%3). It is kept as %4.</source>
        <translation>Die Wiederherstellungskopie von „%1“ vom %2 ist beschädigt und kann nicht wiederhergestellt werden (%3). Sie wird als %4 aufbewahrt.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was left with unsaved changes at %2. Recover them?</source>
        <translation>„%1“ wurde am %2 mit ungespeicherten Änderungen verlassen. Wiederherstellen?</translation>
    </message>
    <message>
        <source>The recovery copy is %1.</source>
        <translation>Die Wiederherstellungskopie ist %1.</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>The recovery folder holds symbolic links where copies belong. They are no recovery copies of this editor and are left alone:
%1</source>
        <translation>Der Wiederherstellungsordner enthält symbolische Verknüpfungen, wo Kopien hingehören. Sie sind keine Wiederherstellungskopien dieses Editors und bleiben unberührt:
%1</translation>
    </message>
</context>
<context>
    <name>TSpaceKey</name>
    <message>
        <source>Space	Play Song from the edit point, or stop what plays</source>
        <translation>Leertaste	Song ab dem Eingabepunkt spielen oder anhalten, was spielt</translation>
    </message>
</context>
<context>
    <name>TTrackSoundDialog</name>
    <message>
        <source>Track Sound: %1</source>
        <translation>Spurklang: %1</translation>
    </message>
    <message>
        <source>&amp;Waveform:</source>
        <translation>&amp;Wellenform:</translation>
    </message>
    <message>
        <source>&amp;Envelope</source>
        <translation>Hü&amp;llkurve</translation>
    </message>
    <message>
        <source>&amp;Attack:</source>
        <translation>&amp;Anschlag:</translation>
    </message>
    <message>
        <source>&amp;Hold:</source>
        <translation>&amp;Halten:</translation>
    </message>
    <message>
        <source>&amp;Decay:</source>
        <translation>A&amp;bfall:</translation>
    </message>
    <message>
        <source>S&amp;ustain:</source>
        <translation>Halte&amp;pegel:</translation>
    </message>
    <message>
        <source>&amp;Release:</source>
        <translation>Aus&amp;klang:</translation>
    </message>
    <message>
        <source>AM frequencies are &amp;factors of the note&apos;s</source>
        <translation>AM-Frequenzen sind &amp;Faktoren der Notenfrequenz</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>Amplitude</translation>
    </message>
    <message>
        <source>Waveform</source>
        <translation>Wellenform</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frequenz</translation>
    </message>
    <message>
        <source>AM %1</source>
        <translation>AM %1</translation>
    </message>
    <message>
        <source>Amplitude of %1</source>
        <translation>Amplitude von %1</translation>
    </message>
    <message>
        <source>Waveform of %1</source>
        <translation>Wellenform von %1</translation>
    </message>
    <message>
        <source>Frequency of %1</source>
        <translation>Frequenz von %1</translation>
    </message>
    <message>
        <source>AM levels</source>
        <translation>AM-Stufen</translation>
    </message>
    <message>
        <source>The note c&apos;, a few milliseconds from its middle:</source>
        <translation>Die Note c&apos;, einige Millisekunden aus ihrer Mitte:</translation>
    </message>
    <message>
        <source>waveform of c&apos;, %1 ms</source>
        <translation>Wellenform von c&apos;, %1 ms</translation>
    </message>
    <message>
        <source>The whole note, 100 ms:</source>
        <translation>Die ganze Note, 100 ms:</translation>
    </message>
    <message>
        <source>Whole note</source>
        <translation>Ganze Note</translation>
    </message>
    <message>
        <source>the whole note, 100 ms</source>
        <translation>die ganze Note, 100 ms</translation>
    </message>
    <message>
        <source>&amp;Try</source>
        <translation>Pr&amp;obieren</translation>
    </message>
    <message>
        <source>Re&amp;set</source>
        <translation>&amp;Zurücksetzen</translation>
    </message>
</context>
<context>
    <name>TTrackerKeys</name>
    <message>
        <source>Z S X D C V G B H N J M	enter the notes of the base octave, from Z (&quot;C&quot; at start) up by semitones</source>
        <translation>Z S X D C V G B H N J M	die Noten der Grundoktave eintragen, von Z („C“ zu Beginn) in Halbtönen aufwärts</translation>
    </message>
    <message>
        <source>Q 2 W 3 E R 5 T 6 Y 7 U	enter the notes of the octave above</source>
        <translation>Q 2 W 3 E R 5 T 6 Y 7 U	die Noten der Oktave darüber eintragen</translation>
    </message>
    <message>
        <source>1	enter a rest, as &quot;Pause&quot;</source>
        <translation>1	eine Pause eintragen, wie „Pause“</translation>
    </message>
    <message>
        <source>Page Up, Page Down (or + and - on the numeric pad)	move the base octave up or down (&quot;C&quot;, &quot;c&quot;, &quot;c&apos;&quot;)</source>
        <translation>Bild auf, Bild ab (oder + und - auf dem Ziffernblock)	die Grundoktave nach oben oder unten verschieben („C“, „c“, „c&apos;“)</translation>
    </message>
</context>
</TS>
