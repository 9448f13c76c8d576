<?xml version="1.0" encoding="UTF-8"?>
<helpprofile>
  <title>Aide au paramétrage de la matrice vidéo</title>
  <back>Précédent</back>
  <forward>Suivant</forward>
  <home>Sommaire</home>
  <missing>La page d'aide %1 n'existe pas.</missing>
</helpprofile>
