<?xml version="1.0" encoding="UTF-8"?>
<helpprofile>
  <title>Video Matrix Parametrization Help</title>
  <back>Back</back>
  <forward>Forward</forward>
  <home>Contents</home>
  <missing>The help page %1 does not exist.</missing>
</helpprofile>
