#NEXUS
[ID: 9409050143]
[Param: tree]
begin trees;
   translate
      1 Homo_sapiens,
      2 Pan,
      3 Gorilla,
      4 Pongo,
      5 Hylobates;
   tree gen.1 = [&U] (1:1.000000e-01,2:1.000000e-01,((3:1.0e-01,4:1.0e-01):1.0e-01,5:1.0e-01):1.0e-01);
   tree gen.1000 = [&U] (1:9.1e-02,(2:8.2e-02,3:1.2e-01):3.3e-02,(4:5.5e-02,5:6.1e-02):2.0e-03);
   tree gen.2000 = [&U] (1:9.1e-02,((2:8.2e-02,3:1.2e-01):3.3e-02,4:5.5e-02):4.0e-02,5:6.1e-02);
end;
