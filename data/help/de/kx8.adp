<?xml version="1.0" encoding="UTF-8"?>
<helpprofile>
  <title>Hilfe zur Parametrierung der Videomatrix</title>
  <back>Zurück</back>
  <forward>Vorwärts</forward>
  <home>Inhalt</home>
  <missing>Die Hilfeseite %1 ist nicht vorhanden.</missing>
</helpprofile>
