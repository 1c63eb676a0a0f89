'use client';

import { ModuleGate } from '@/foundation/org';
import { useShopPath } from '@/foundation/shell';
import { Button, Card, CardContent, PageContainer, PageHeader, ShopNavLink } from '@/foundation/ui';
import { useCanManagePurchases } from '../suppliers/useSuppliers';

function NotesBody() {
  const { shopPath } = useShopPath();
  const canManage = useCanManagePurchases();
  const kinds = [
    { title: 'Supplier credit', text: 'Maal wapas / rate kam — supplier ne credit diya. ITC reverse hota hai.', action: 'New credit note', path: 'purchases/notes/credit/new' },
    { title: 'Supplier debit', text: 'Supplier ne kam bill kiya — extra amount + ITC adjust karna hai.', action: 'New debit note', path: 'purchases/notes/debit/new' },
  ];
  return (
    <PageContainer>
      <PageHeader title="Supplier notes" description="GST credit/debit notes jab supplier bill adjust kare — books aur GSTR-2 mein reflect hoga" />
      <div className="grid gap-4 md:grid-cols-2">
        {kinds.map((kind) => (
          <Card key={kind.title}>
            <CardContent className="space-y-3 p-4 text-sm">
              <h2 className="text-base font-semibold">{kind.title}</h2>
              <p className="text-muted-foreground">{kind.text}</p>
              {canManage ? <ShopNavLink href={shopPath(kind.path)}><Button>{kind.action}</Button></ShopNavLink> : null}
            </CardContent>
          </Card>
        ))}
      </div>
    </PageContainer>
  );
}

export function SupplierNotesPage() {
  return (
    <ModuleGate moduleKey="shop_purchases">
      <NotesBody />
    </ModuleGate>
  );
}
