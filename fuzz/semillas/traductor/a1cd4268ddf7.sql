CREATE TABLE [dbo].[CUPS] (
	[Cod_Cups] [varchar] (8) NOT NULL ,
	[Nombre_Cups] [nvarchar] (150) NULL ,
	[Valor_Cups] [numeric] (15, 2) NULL ,
	[Valor_Anterior] [numeric] (15, 2) NULL ,
	CONSTRAINT [CUPS_PK] PRIMARY KEY CLUSTERED ([Cod_Cups])
) ON [PRIMARY]