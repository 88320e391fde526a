CREATE TABLE [dbo].[CONTRATO_INSTITUCION_V] (
	[Num_Contrato] [varchar] (15) NOT NULL ,
	[Cod_Institucion] [varchar] (12) NOT NULL ,
	[Cod_Municipio] [varchar] (5) NULL ,
	[Fecha_Inicio] [datetime] NULL ,
	[Fecha_Fin] [datetime] NULL ,
	[Valor_Contrato] [numeric] (15, 2) NULL
) ON [PRIMARY]